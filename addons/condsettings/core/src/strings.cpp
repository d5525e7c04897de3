/*
 * Holds the program's texts, in French apart from the internal errors, and hands them out by id.
 * text() puts this program's resource module in scope and asks the platform's loader for the id;
 * format() takes the text from there and has the platform fill in the arguments. The add-on's
 * registry path is kept in the same table, so the settings code depends on it as well as the
 * windows.
 */
#include "condsettings/strings.h"

#include "platform/resources.h"

namespace condsettings {
namespace {

// Not every entry is free wording. IDS_ADDON_KEY is a key path: changing it would leave the stored
// user settings behind under the old one. %1 marks the place of an argument, and "&" comes before
// a shortcut letter. Spaces and tabs at the ends belong to the text; some action texts end in a
// tab and others do not. Several wordings appear twice, as with IDS_ACTION_BACKUP and
// IDS_ALL_BACKUP, so a change to one may be needed in the other.
const platform::StringEntry kTable[] = {
    {IDS_ABOUTBOX, "&A propos de Paramètres de Tidewell..."},
    {IDS_NO_USER_DATA,
     "Impossible de localiser les données de l'utilisateur. Veuillez réinstaller Tidewell à partir des "
     "disquettes d'origine, puis recommencez."},
    {IDS_NO_MEMORY,
     "Échec d'allocation mémoire. Fermez des applications pour libérer des ressources, puis recommencez."},
    {IDS_DELETE_QUESTION,
     "Souhaitez-vous réellement supprimer l'utilisateur %1 ? Tous les fichiers de données de cet "
     "utilisateur vont être supprimés. "},
    {IDS_NOT_INSTALLED,
     "Erreur fatale : l'application Tidewell n'est pas correctement installée ou la base de registres est "
     "altérée. Lancez l'installation de Tidewell pour résoudre ce problème, puis recommencez."},
    {IDS_LIBRARY_MISSING,
     "Impossible de localiser %1 ou l'un des modules requis.\nLancez l'installation de Tidewell pour "
     "restaurer les fichiers manquants, puis recommencez."},
    {IDS_ADDON_KEY, "Software\\Brevant\\Tidewell\\OrvoSkiff\\Outlook"},
    {IDS_NAME_TAKEN,
     "L'utilisateur %1 existe déjà. Chaque organiseur doit disposer d'un nom d'utilisateur unique."},
    {IDS_NO_CONDUITS,
     "Impossible de déterminer la configuration de cette conduite. Tentez de réinstaller Orvo Desktop, puis "
     "les conduites d'autres éditeurs."},
    {IDS_SYSTEM_ENTRY, "Système"},
    {IDS_INSTALL_ENTRY, "Installation"},
    {IDS_ACTION_SYNC, "Synchroniser\t"},
    {IDS_ACTION_ENABLE, "Activer\t"},
    {IDS_ACTION_PC_OVERWRITES, "PC remplace Organiseur\t"},
    {IDS_ACTION_OUTLOOK_OVERWRITES, "Outlook remplace Organiseur\t"},
    {IDS_ACTION_HANDHELD_OVERWRITES_PC, "Organiseur remplace PC\t"},
    {IDS_ACTION_HANDHELD_OVERWRITES, "Organiseur remplace Outlook\t"},
    {IDS_ACTION_DISABLE, "Désactiver\t"},
    {IDS_ACTION_NOTHING, "Ne rien faire\t"},
    {IDS_ACTION_BACKUP, "Sauvegarder sur Orvo Desktop"},
    {IDS_ACTION_RESTORE, "Restaurer à partir de Orvo Desktop"},
    {IDS_ACTION_PERSONAL_BACKUP, "Sauvegarder les enr. personnels"},
    {IDS_ACTION_PERSONAL_RESTORE, "Restaurer les enr. personnels"},
    {IDS_ACTION_UNKNOWN, "*Paramètre non reconnu*\t"},
    {IDS_INTERNAL_ADD_FAILED, "Internal Error - AddUser failed!"},
    {IDS_INTERNAL_DELETE_FAILED, "Internal Error - DeleteUser failed!"},
    {IDS_INTERNAL_RENAME_FAILED, "Internal Error - RenameUser failed!"},
    {IDS_INTERNAL_NOT_FOUND, "Internal Error - User not found"},
    {IDS_INTERNAL_EXPORT_MISSING, "Internal Error - Required export missing"},
    {IDS_SAVE_FAILED, "Impossible d'enregistrer la liste des utilisateurs : %1"},
    {IDS_CANNOT_START, "Impossible de démarrer Paramètres de Tidewell : %1"},
    {IDS_APP_CAPTION, " Paramètres de Tidewell"},
    {IDS_CLOSE, "Fermer"},
    {IDS_NEW, "&Nouveau..."},
    {IDS_DELETE, "&Supprimer..."},
    {IDS_RENAME, "&Renommer..."},
    {IDS_SETTINGS, "&Paramètres..."},
    {IDS_HELP, "&Aide"},
    {IDS_USERS_LABEL, "&Utilisateurs :"},
    {IDS_HELP_BUTTON, "Aide"},
    {IDS_NEW_USER_CAPTION, "Ajout d'un nouvel utilisateur"},
    {IDS_NEW_USER_LABEL, "Entrez le nom d'un nouvel utilisateur :"},
    {IDS_NEW_NAME_CAPTION, "Attribution d'un nouveau nom"},
    {IDS_NEW_NAME_LABEL, "Attribuez un nouveau nom à l'utilisateur :"},
    {IDS_OK, "OK"},
    {IDS_CANCEL, "Annuler"},
    {IDS_ACTIONS_CAPTION, "Modification des préférences de synchronisation"},
    {IDS_COLUMN_APPLICATION, "   Application"},
    {IDS_COLUMN_PERMANENT, "Action permanente"},
    {IDS_COLUMN_NEXT, "Action lors de la prochaine Vexlink"},
    {IDS_MODIFY, "&Modifier..."},
    {IDS_TEMPORARY_LABEL, "Action temporaire :"},
    {IDS_ALL_PERSONAL_BACKUP, "Sauvegarder les enr. personnels"},
    {IDS_ALL_BACKUP, "Sauvegarder sur Orvo Desktop"},
    {IDS_ALL_DEFAULT, "Par défaut (utilise les actions permanentes)"},
    {IDS_ALL_HANDHELD_OVERWRITES, "Organiseur remplace  Outlook"},
    {IDS_ALL_NOTHING, "Ne rien faire"},
    {IDS_ALL_OUTLOOK_OVERWRITES, "Outlook remplace  Organiseur"},
    {IDS_ALL_RESTORE, "Restaurer à partir de Orvo Desktop"},
    {IDS_ALL_PERSONAL_RESTORE, "Restaurer les enr. personnels"},
    {IDS_ALL_SYNC, "Synchroniser"},
    {IDS_SYSTEM_CAPTION, "Préférences de sauvegarde système"},
    {IDS_SYSTEM_TEXT, " Préférences de Vexlink pour les données de votre organiseur sans conduite :"},
    {IDS_GROUP_PERMANENT, "Action permanente"},
    {IDS_GROUP_NEXT, "Action lors de la prochaine Vexlink"},
    {IDS_PC_OVERWRITES, "PC remplace Organiseur"},
    {IDS_HANDHELD_OVERWRITES_PC, "Organiseur remplace PC"},
    {IDS_NOTHING, "Ne rien faire"},
    {IDS_DEFAULT, "Par &défaut"},
    {IDS_INSTALL_CAPTION, "Préférences d'installation"},
    {IDS_INSTALL_TEXT, "Préférence d'installation de l'application de votre organiseur :"},
    {IDS_ENABLE, "Activer"},
    {IDS_DISABLE, "Désactiver"},
    {IDS_ABOUT_CAPTION, "A propos de Paramètres de Tidewell"},
    {IDS_ABOUT_NAME, "Paramètres de Tidewell, version 3.0"},
    {IDS_ABOUT_RIGHTS, "Copyright (C) Brevant. Tous droits réservés."},
};

}  // namespace

// The module is made at the first call, and every later call gives the same one, so its address
// can be handed to a scope. Callers get a reference and do not own it.
platform::ResourceModule& resources() {
  static platform::ResourceModule module(QStringLiteral("condsettings"), kTable);
  return module;
}

QString text(uint32_t id) {
  // The scope needs a name: as an unnamed temporary it would end with this statement, before the
  // text is loaded.
  platform::ResourceScope scope(&resources());
  return platform::LoadString(id);
}

// For texts with a place such as %1: IDS_NAME_TAKEN takes the user's name there. The scope set by
// text() has ended before the arguments are filled in, so only the loading runs inside it.
QString format(uint32_t id, const QStringList& arguments) {
  return platform::FormatString(text(id), arguments);
}

}  // namespace condsettings
