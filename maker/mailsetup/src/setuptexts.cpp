/*
 * Holds the program's English texts and looks them up by the ids from setuptexts.h. An id added
 * there needs its row in kTable.
 */
#include "setuptexts.h"

#include "platform/resources.h"

namespace mailsetup {

namespace {

const platform::StringEntry kTable[] = {
    {text::kCaption, "Orvo Mail Setup"},
    {text::kDefaultSystem, "Maildir mail store"},
    {text::kSystemLabel, "Mail system:"},
    {text::kInterfaceLabel, "Interface:"},
    {text::kProfileLabel, "Profile:"},
    {text::kMaildirLabel, "Maildir folder:"},
    {text::kAccountLabel, "User name:"},
    {text::kAddressLabel, "Mail address:"},
    {text::kPasswordLabel, "Password:"},
    {text::kPostOfficeLabel, "Post office:"},
    {text::kGatewayLabel, "Internet gateway:"},
    {text::kBrowse, "&Browse..."},
    {text::kOk, "OK"},
    {text::kCancel, "Cancel"},
    {text::kChooseFolder, "Choose the Maildir folder"},
    {text::kNotWritten, "The mail settings could not be written: %1"},
};

}  // namespace

QString setupText(uint32_t id) {
  // Built on the first call and shared by later ones; kNotWritten's %1 stays in the returned text
  // for the caller to fill through FormatString.
  static platform::ResourceModule module(QStringLiteral("mailsetupwiz"), kTable);
  return module.loadString(id);
}

}  // namespace mailsetup
