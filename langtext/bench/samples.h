/*
 * Supplies passages in four languages whose characters lie differently in Unicode, so that a
 * compressor is tried on easy and hard text. The benchmark converts them to UTF-16 before use, and
 * their sizes are counted there in that form.
 */
#pragma once
// Sample texts for the compression benchmark, written for it (UTF-8).
namespace samples {

// Plain ASCII, which SCSU packs into one byte per character, half the UTF-16 size. Adjacent
// literals join without a separator, so the blank at the end of a line belongs to the text.
inline const char* const kEnglish =
    "The organiser sat on the kitchen table all winter, and every evening someone copied "
    "the day's notes into it before dinner. Appointments for the dentist, the number of the "
    "plumber who never called back, a list of seeds to order in March: nothing was too small "
    "to write down. When the family finally bought a second computer, the question was not "
    "whether to keep the little device but how to make both machines agree. A morning spent "
    "comparing two address books line by line is enough to teach anyone the value of a good "
    "synchronisation program, and of a backup made before the first attempt.";

// Mostly ASCII with a few umlauts and "ß", which test how cheaply single letters outside ASCII are
// packed.
inline const char* const kGerman =
    "Im Winter lag der Organizer auf dem Küchentisch, und jeden Abend übertrug jemand die "
    "Notizen des Tages, bevor das Essen auf den Tisch kam. Termine beim Zahnarzt, die Nummer "
    "des Klempners, der nie zurückrief, eine Liste der Samen, die im März bestellt werden "
    "mussten: nichts war zu klein, um es aufzuschreiben. Als die Familie schließlich einen "
    "zweiten Rechner kaufte, ging es nicht mehr um die Frage, ob man das kleine Gerät behält, "
    "sondern darum, wie beide Maschinen übereinstimmen. Ein Vormittag, an dem man zwei "
    "Adressbücher Zeile für Zeile vergleicht, lehrt jeden den Wert einer guten Abgleichsoftware.";

// Cyrillic letters lie close together, while the blanks and punctuation between them are ASCII.
inline const char* const kRussian =
    "Всю зиму органайзер лежал на кухонном столе, и каждый вечер кто-нибудь переписывал в него "
    "заметки за день, прежде чем садиться ужинать. Запись к зубному врачу, телефон сантехника, "
    "который так и не перезвонил, список семян, которые нужно заказать в марте: ничто не было "
    "слишком мелким, чтобы это записать. Когда семья наконец купила второй компьютер, вопрос был "
    "уже не в том, оставить ли маленькое устройство, а в том, как заставить обе машины "
    "договориться. Утро, потраченное на сравнение двух адресных книг строка за строкой, учит "
    "ценить хорошую программу синхронизации.";

// Kana lie close together but kanji are scattered over thousands of code points, so one small
// window cannot cover the text.
inline const char* const kJapanese =
    "冬のあいだ、電子手帳は台所のテーブルに置かれていて、毎晩だれかが夕食の前にその日のメモを"
    "書き写していた。歯医者の予約、折り返し電話をくれなかった水道屋の番号、三月に注文する種の"
    "リスト。書き留めるのに小さすぎることは何もなかった。家族がついに二台目のコンピューターを"
    "買ったとき、問題はこの小さな機械を残すかどうかではなく、二つの機械をどうやって一致させる"
    "かだった。二冊の住所録を一行ずつ見比べて午前中を過ごせば、だれでも良い同期ソフトの価値と、"
    "最初の試みの前に取るバックアップの大切さを学ぶことになる。";

}  // namespace samples
