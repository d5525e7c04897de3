/*
 * Turns a numeric error code into a text and into a full line. ErrorText searches one table for
 * the whole code, and ErrorLine adds the wording for the group that the low 16 bits fall in, with
 * the number in hexadecimal.
 */
#include "vexlink/errors.h"

#include "platform/resources.h"
#include "vexlink/strings.h"

namespace vexlink {

namespace {

struct CodeText {
  uint32_t code;
  uint32_t stringId;
};

// The string ids do not follow the codes at a fixed distance (0x4013 has 61297, 0x4014 has 61300),
// so an id has to be looked up, not calculated.
constexpr CodeText kCodeTexts[] = {
    {0x1001, 61329},     {0x1002, 61330},     {0x1003, 61331},     {0x1004, 61332},     {0x1005, 61333},
    {0x1006, 61334},     {0x1007, 61335},     {0x1008, 61336},     {0x1009, 61337},     {0x100A, 61338},
    {0x100B, 61339},     {0x100C, 61340},     {0x100D, 61341},     {0x100E, 61342},     {0x100F, 61343},
    {0x1010, 61344},     {0x1011, 61345},     {0x1012, 61346},     {0x1050, 61347},     {0x4002, 61280},
    {0x4003, 61281},     {0x4004, 61282},     {0x4006, 61284},     {0x4007, 61285},     {0x4009, 61287},
    {0x400A, 61288},     {0x400B, 61289},     {0x400C, 61290},     {0x400D, 61291},     {0x400E, 61292},
    {0x400F, 61293},     {0x4010, 61294},     {0x4011, 61295},     {0x4012, 61296},     {0x4013, 61297},
    {0x4014, 61300},     {0x4015, 61298},     {0x4016, 61303},     {0x4017, 61304},     {0x4018, 61305},
    {0x4019, 61306},     {0x10004403, 61299}, {0x10004405, 61301}, {0x10004411, 61308}, {0x10006410, 61307},
    {0x10008001, 61348}, {0x10008002, 61349}, {0x10008003, 61350}, {0x10008004, 61351}, {0x10008005, 61352},
    {0x10008006, 61353}, {0x10008007, 61354}, {0x10008008, 61355}, {0x10008009, 61356}, {0x1000800A, 61357},
    {0x1000800B, 61374},
};

}  // namespace

QString ErrorText(int32_t code) {
  for (const CodeText& entry : kCodeTexts)
    if (entry.code == uint32_t(code)) return VexlinkString(entry.stringId);
  return VexlinkString(kStrUnknownError);
}

QString ErrorLine(int32_t code) {
  // Only the low half picks the form and is shown, while ErrorText gets the whole code: 0x10004403
  // prints as 4403 in the protocol form with string 61299. The low half of 0x1000800B lies outside
  // the three ranges and keeps the general form.
  const uint32_t low = uint32_t(code) & 0xFFFF;
  uint32_t form = kStrErrorVexlink;
  if (low >= 0x1000 && low <= 0x1FFF)
    form = kStrErrorConduit;
  else if (low >= 0x2000 && low <= 0x2FFF)
    form = kStrErrorComms;
  else if (low >= 0x4000 && low <= 0x4FFF)
    form = kStrErrorProtocol;
  return platform::FormatString(VexlinkString(form), {QString::number(low, 16).toUpper(), ErrorText(code)});
}

}  // namespace vexlink
