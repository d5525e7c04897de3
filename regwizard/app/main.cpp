// regwizard: the product registration wizard.
#include <QApplication>

#include <regwizard/wizard/app.h>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  regwizard::wizard::RegWizardApp wizard(QApplication::arguments().mid(1));
  return wizard.Run();
}
