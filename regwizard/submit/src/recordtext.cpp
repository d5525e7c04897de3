/*
 * Builds the registration record as text between begin and end markers, with helpers for line ends
 * and upload names. recordText takes its fields from sentFields and ends lines with a bare
 * newline; withCrLf converts the finished text.
 */
#include "regwizard/submit/recordtext.h"

#include <QBuffer>

#include <platform/codepage.h>
#include <regwizard/enginecore/script.h>

#include "submittexts.h"

namespace regwizard::submit {

data::FieldList sentFields(const engine::RecordLists& record) {
  data::FieldList fields;
  for (const data::Field& field : record.headerFields)
    if (engine::nameRole(field.tag()) != engine::NameRole::Internal) fields.set(field.tag(), field.value());
  fields.merge(record.userFields);
  return fields;
}

QByteArray recordText(RecordForm form, const engine::RecordLists& record,
                      const engine::WizardContext& context) {
  QByteArray text;
  if (form == RecordForm::File) text = platform::toCp1252(context.text(rgwn::kFileHeader));
  text += form == RecordForm::Internet ? ">BeginFields\n" : "\n>BeginFields\n";
  QBuffer lines(&text);
  // Append keeps the header and marker already in the text; writing from position 0 would
  // overwrite them.
  lines.open(QIODevice::Append);
  engine::writeRecordText(lines, '\n', true, sentFields(record));
  lines.close();
  text += ">EndFields\n";
  return text;
}

QByteArray withCrLf(QByteArrayView text) {
  QByteArray out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    // Expects bare newlines: "A\n" becomes "A\r\n", but an existing "\r\n" would gain a second
    // '\r'.
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

QByteArray uploadFileName(QByteArrayView product, platform::TimeValue time) {
  const platform::LocalParts t = platform::splitLocal(time);
  return product.toByteArray() +
         QString::asprintf("%02d%02d%02d%02d%02d", t.month, t.day, t.hour, t.minute, t.second).toLatin1() +
         ".reg";
}

}  // namespace regwizard::submit
