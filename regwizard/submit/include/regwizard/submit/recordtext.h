#pragma once
// The registration record as text, sent by upload or e-mail or saved to a file: the
// header fields (without the internal ones) with the user fields merged in, one
// "TAG:value" line each between ">BeginFields" and ">EndFields"; internal fields (tags
// beginning with ";", "_" or a lower-case letter) are never written.
#include <QByteArray>
#include <QByteArrayView>

#include <platform/localtime.h>
#include <regwizard/engine/context.h>

#include "regwizard/submit/regwizard_submit_export.h"

namespace regwizard::submit {

enum class RecordForm {
  Internet,  // ">BeginFields" first
  Email,     // an empty line, then ">BeginFields"
  File,      // the file's header text, then the e-mail form
};

// The fields the record sends, in order: the header fields that are not internal, each
// user field replacing one of the same tag in place or following at the end.
REGWIZARD_SUBMIT_EXPORT data::FieldList sentFields(const engine::RecordLists& record);

// The record text; lines end with a line feed.
REGWIZARD_SUBMIT_EXPORT QByteArray recordText(RecordForm form, const engine::RecordLists& record,
                                              const engine::WizardContext& context);

// Line feeds as carriage return and line feed (how the file form is written on disk).
REGWIZARD_SUBMIT_EXPORT QByteArray withCrLf(QByteArrayView text);

// The upload's file name: the product, the local month, day, hour, minute and second
// (two digits each) and ".reg", as in "KXRW1214205507.reg".
REGWIZARD_SUBMIT_EXPORT QByteArray uploadFileName(QByteArrayView product, platform::TimeValue time);

}  // namespace regwizard::submit
