// regwizard: the product registration wizard.
#include <QApplication>

#include <regwizard/submit/dispatcher.h>
#include <regwizard/wizard/app.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The application must exist before arguments() is read; mid(1) drops the program name.
  regwizard::wizard::RegWizardApp wizard(QApplication::arguments().mid(1));
  // Ownership passes to the wizard before it runs.
  wizard.setSubmissionDispatch(std::make_unique<regwizard::submit::Dispatcher>());
  return wizard.Run();
}
