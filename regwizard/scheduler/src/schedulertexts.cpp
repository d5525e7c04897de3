/*
 * Holds the reminder dialog's wording for five languages and finds the entry that belongs to a
 * language code. The entries are filled by position, so their values must stay in the order in
 * which ReminderTexts declares its fields, and the array's size must be raised when a language is
 * added. The dialog takes its template id and its texts from the same entry, so the two always
 * belong together.
 */
#include "schedulertexts.h"

#include <array>

namespace regwizard::scheduler {
namespace {

// Texts are UTF-8.
constexpr std::array<ReminderTexts, 5> kTexts = {{
    {"EN", 109, "Reminder", "Register Now", "Remind Me in Two Weeks", "Never Register",
     "This is to remind you to register your product. Please take a moment to register now. Registering "
     "now insures that you will hear important news, updates, and new product announcements from Kvan.",
     "It only takes a minute, so register now.", ""},
    {"DE", 335, "Erinnerung", "Jetzt registrieren", "In 2 Wochen erinnern", "Registrierung beenden",
     "Dies ist eine Erinnerung, Ihr Produkt zu registrieren. Bitte nehmen Sie sich jetzt einen Moment "
     "Zeit dafür. Als registrierter Kunde erhalten Sie wichtige Neuigkeiten, Aktualisierungen und "
     "Ankündigungen neuer Produkte von Kvan.",
     "Es dauert nur eine Minute: registrieren Sie sich jetzt.", " /language=DE"},
    {"ES", 333, "Recuérdemelo", "Registrarse ahora", "Recordar dentro de dos semanas", "No inscribirse nunca",
     "Le recordamos que registre su producto. Dedique un momento a registrarse ahora. Al registrarse "
     "recibirá noticias importantes, actualizaciones y anuncios de nuevos productos de Kvan.",
     "Sólo se tarda un minuto: regístrese ahora.", " /language=ES"},
    // The French wizard is started in French like the others (its language word would
    // otherwise be missing and the owner would meet the English pages).
    {"FR", 334, "Rappel", "Enregistrement immédiat", "Rappel dans deux semaines", "Quitter l'enregistrement",
     "Ceci est un rappel pour enregistrer votre produit. Prenez un instant pour l'enregistrer maintenant. "
     "Vous recevrez ainsi les informations importantes, les mises à jour et les annonces de nouveaux "
     "produits de Kvan.",
     "Cela ne prend qu'une minute : enregistrez-vous maintenant.", " /language=FR"},
    {"IT", 118, "Rappel", "Effettuare la registrazione ora", "Inviatemi un promemoria tra due settimane",
     "Non effettuare la registrazione",
     "Questo è un promemoria per la registrazione del prodotto. Dedicate un momento alla registrazione. "
     "Registrandovi riceverete notizie importanti, aggiornamenti e annunci di nuovi prodotti Kvan.",
     "Basta un minuto: registratevi ora.", " /language=IT"},
}};

}  // namespace

// Compares byte for byte: "DE" finds the German entry, "de" does not, which is why main
// upper-cases the command line's value. The reference points into a constant table that lasts as
// long as the program, so callers may keep it.
const ReminderTexts& reminderTexts(QByteArrayView languageCode) {
  for (const ReminderTexts& texts : kTexts)
    if (languageCode == QByteArrayView(texts.code)) return texts;
  // English has to stay the first entry, because an unknown code such as "PT" ends up here.
  return kTexts.front();
}

}  // namespace regwizard::scheduler
