/*
 * Shows a modal dialog with advice after a failed submission, in the wizard's language. showTips
 * passes the kind of failure and the language code to TipsDialog, which picks a language row with
 * languageOf and one of its text sets with textsOf. The texts live in a constant table, so the
 * references handed between these functions stay valid for the whole program run.
 */
#include "regwizard/submit/tips.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include <platform/messagebox.h>
#include <regwizard/wizard/regwind.h>

namespace regwizard::submit {
namespace {

// One dialog's wording: the window title and the two paragraphs shown one above the other.
struct TipsTexts {
  const char* title;
  const char* first;
  const char* second;
};

// A table row is filled by position, and the three text sets have the same type. Reordering these
// members without reordering the table would still compile but show the wrong advice.
struct LanguageTips {
  const char* code;
  const char* ok;
  TipsTexts noConnection;
  TipsTexts notReceived;
  TipsTexts internet;
};

// Texts are UTF-8.
constexpr std::array<LanguageTips, 5> kTips = {{
    {"EN",
     "OK",
     {"Modem Tips", "Your modem connection failed.",
      "Make sure your modem is switched on and connected to a telephone line, that no other program is "
      "using it, and that the number and dialling prefix on the modem page are right; then try again."},
     {"Modem Tips", "Your modem made a connection but your information was not successfully received.",
      "Please try to resubmit your registration or choose a different registration method."},
     {"Internet Registration Tips",
      "Your Internet registration method failed. Please try to resubmit your registration or choose a "
      "different registration method.",
      "Make sure your PC can connect to the Internet prior to resubmitting your registration using the "
      "Internet method."}},
    {"DE",
     "OK",
     {"Modem-Tipps", "Die Modemverbindung ist fehlgeschlagen.",
      "Prüfen Sie, ob Ihr Modem eingeschaltet und an eine Telefonleitung angeschlossen ist, ob kein anderes "
      "Programm es benutzt und ob Nummer und Vorwahl auf der Modemseite stimmen; versuchen Sie es dann "
      "erneut."},
     {"Modem-Tipps",
      "Ihr Modem hat eine Verbindung hergestellt, aber Ihre Angaben wurden nicht vollständig empfangen.",
      "Bitte senden Sie Ihre Registrierung erneut oder wählen Sie eine andere Registrierungsart."},
     {"Tipps zur Internet-Registrierung",
      "Die Registrierung über das Internet ist fehlgeschlagen. Bitte senden Sie Ihre Registrierung erneut "
      "oder wählen Sie eine andere Registrierungsart.",
      "Vergewissern Sie sich vor dem erneuten Senden, dass Ihr PC eine Verbindung zum Internet herstellen "
      "kann."}},
    {"ES",
     "OK",
     {"Consejos sobre el módem", "La conexión del módem ha fallado.",
      "Compruebe que el módem esté encendido y conectado a una línea telefónica, que ningún otro programa lo "
      "esté usando y que el número y el prefijo de la página del módem sean correctos; luego inténtelo de "
      "nuevo."},
     {"Consejos sobre el módem",
      "El módem estableció una conexión, pero su información no se recibió correctamente.",
      "Vuelva a enviar su registro o elija otro método de registro."},
     {"Consejos para el registro por Internet",
      "El registro por Internet ha fallado. Vuelva a enviar su registro o elija otro método de registro.",
      "Asegúrese de que su PC puede conectarse a Internet antes de volver a enviar el registro por "
      "Internet."}},
    {"FR",
     "OK",
     {"Conseils modem", "La connexion par modem a échoué.",
      "Vérifiez que votre modem est allumé et relié à une ligne téléphonique, qu'aucun autre programme ne "
      "l'utilise et que le numéro et le préfixe de la page du modem sont justes ; puis réessayez."},
     {"Conseils modem",
      "Votre modem a établi une connexion, mais vos informations n'ont pas été reçues correctement.",
      "Veuillez renvoyer votre enregistrement ou choisir une autre méthode d'enregistrement."},
     {"Conseils pour l'enregistrement par Internet",
      "L'enregistrement par Internet a échoué. Veuillez renvoyer votre enregistrement ou choisir une autre "
      "méthode d'enregistrement.",
      "Assurez-vous que votre PC peut se connecter à Internet avant de renvoyer votre enregistrement par "
      "Internet."}},
    {"IT",
     "OK",
     {"Suggerimenti per il modem", "La connessione via modem non è riuscita.",
      "Verificate che il modem sia acceso e collegato a una linea telefonica, che nessun altro programma lo "
      "stia usando e che il numero e il prefisso della pagina del modem siano corretti; poi riprovate."},
     {"Suggerimenti per il modem",
      "Il modem ha stabilito una connessione, ma i vostri dati non sono stati ricevuti correttamente.",
      "Inviate di nuovo la registrazione oppure scegliete un altro metodo di registrazione."},
     {"Suggerimenti per la registrazione via Internet",
      "La registrazione via Internet non è riuscita. Inviate di nuovo la registrazione oppure scegliete un "
      "altro metodo di registrazione.",
      "Prima di inviare di nuovo la registrazione via Internet, verificate che il PC possa collegarsi a "
      "Internet."}},
}};

// Compares the code byte for byte, so "DE" finds the German row while "de" or an unlisted code
// gets the first row. English must therefore stay first in the table for it to remain the
// fallback.
const LanguageTips& languageOf(QByteArrayView code) {
  for (const LanguageTips& candidate : kTips)
    if (code == QByteArrayView(candidate.code)) return candidate;
  return kTips.front();
}

// The Internet case leaves the switch by break, so the last return serves it and also a value
// outside the named cases. A new kind of tip needs its own case here, or it will show the Internet
// texts.
const TipsTexts& textsOf(Tips tips, const LanguageTips& language) {
  switch (tips) {
    case Tips::ModemNoConnection:
      return language.noConnection;
    case Tips::ModemNotReceived:
      return language.notReceived;
    case Tips::Internet:
      break;
  }
  return language.internet;
}

}  // namespace

// The language row is looked up once and supplies both the paragraphs and the button label, so a
// fallback to English applies to the whole dialog and never mixes languages.
TipsDialog::TipsDialog(Tips tips, int dialogId, QByteArrayView languageCode, QWidget* owner)
    : BetterDialog(static_cast<uint32_t>(dialogId), owner) {
  const LanguageTips& language = languageOf(languageCode);
  const TipsTexts& texts = textsOf(tips, language);
  setWindowTitle(QString::fromUtf8(texts.title));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  // The order of the pairs is the order on screen, and each text travels with the control id its
  // label is given.
  for (const auto& [id, text] : {std::pair{kFirstText, texts.first}, std::pair{kSecondText, texts.second}}) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    // Wrapping lets a long paragraph grow downwards, while the minimum width keeps it from
    // collapsing into a narrow, tall column.
    label->setWordWrap(true);
    label->setMinimumWidth(360);
    platform::setControlId(label, id);
    layout->addWidget(label);
  }
  layout->addSpacing(8);
  layout->addWidget(makeButton(QString::fromUtf8(language.ok), platform::IDOK, true), 0, Qt::AlignHCenter);
  // Ties the dialog to the layout's preferred size: it fits texts of differing length in each
  // language, and the owner cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The numeric value of the enumerator is the base for the dialog id, so renumbering Tips changes
// the id passed on. The dialog lives on the stack, and its result is not used because there is
// nothing to choose.
void showTips(wizard::RegWind& wizard, Tips tips) {
  const int base = static_cast<int>(tips);
  TipsDialog dialog(tips, wizard.dialogId(base), wizard.language().code(), &wizard);
  dialog.DoModal();
}

}  // namespace regwizard::submit
