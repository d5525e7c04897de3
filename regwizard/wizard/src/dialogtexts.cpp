/*
 * Holds the wording of the cancel and status dialogs in fixed tables, one row per language code.
 * Both access functions go through the same lookup, which compares the code exactly and falls back
 * to the first row. The returned references point into static tables, so they and their text
 * pointers stay valid while the program runs.
 */
#include "dialogtexts.h"

#include <QByteArray>
#include <array>
#include <utility>

namespace regwizard::wizard {
namespace {

// Texts are UTF-8.
constexpr std::array<std::pair<const char*, CancelTexts>, 5> kCancel = {{
    {"EN",
     {"Cancel Registration?",
      "Are you sure you don't want to register at this time? Registering usually takes less than two "
      "minutes.",
      "Register Now", "Remind Me in Two Weeks", "Exit Registration"}},
    {"DE",
     {"Registrierung abbrechen?",
      "Möchten Sie sich wirklich jetzt nicht registrieren? Die Registrierung dauert meist weniger als zwei "
      "Minuten.",
      "Jetzt registrieren", "In zwei Wochen erinnern", "Registrierung beenden"}},
    {"ES",
     {"¿Cancelar el registro?",
      "¿Está seguro de que no desea registrarse ahora? El registro suele tardar menos de dos minutos.",
      "Registrarse ahora", "Recordármelo en dos semanas", "Salir del registro"}},
    {"FR",
     {"Annuler l'enregistrement ?",
      "Voulez-vous vraiment ne pas vous enregistrer maintenant ? L'enregistrement prend généralement moins "
      "de "
      "deux minutes.",
      "S'enregistrer maintenant", "Me le rappeler dans deux semaines", "Quitter l'enregistrement"}},
    {"IT",
     {"Annullare la registrazione?",
      "Non desiderate davvero registrarvi ora? La registrazione richiede di solito meno di due minuti.",
      "Registra ora", "Ricordamelo tra due settimane", "Esci dalla registrazione"}},
}};

constexpr std::array<std::pair<const char*, StatusTexts>, 5> kStatus = {{
    {"EN", {"Sending Your Registration"}},
    {"DE", {"Ihre Registrierung wird gesendet"}},
    {"ES", {"Enviando su registro"}},
    {"FR", {"Envoi de votre enregistrement"}},
    {"IT", {"Invio della registrazione"}},
}};

// Works for both tables because their rows pair a language code with a text structure. The
// comparison respects case: DE finds the German row, while de finds none and gets the fallback.
template <typename Texts, std::size_t N>
const Texts& textsOf(const std::array<std::pair<const char*, Texts>, N>& table, QByteArrayView code) {
  for (const auto& [language, texts] : table)
    if (code == QByteArrayView(language)) return texts;
  // The first row is the fallback, so English has to stay first in both tables, and a table must
  // not be empty.
  return table.front().second;
}

}  // namespace

const CancelTexts& cancelTexts(QByteArrayView languageCode) { return textsOf(kCancel, languageCode); }

const StatusTexts& statusTexts(QByteArrayView languageCode) { return textsOf(kStatus, languageCode); }

}  // namespace regwizard::wizard
