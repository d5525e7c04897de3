/*
 * Names the setup program's texts by number, so that the dialog and main ask setupText for a text
 * by its id.
 */
#pragma once
// The mail setup program's texts, from its own table.
#include <QString>
#include <cstdint>

namespace mailsetup {

namespace text {
// The ids run from 200 to 215 without repeats; a new one needs an unused number.
constexpr uint32_t kCaption = 200;
constexpr uint32_t kDefaultSystem = 201;
constexpr uint32_t kSystemLabel = 202;
constexpr uint32_t kInterfaceLabel = 203;
constexpr uint32_t kProfileLabel = 204;
constexpr uint32_t kMaildirLabel = 205;
constexpr uint32_t kAccountLabel = 206;
constexpr uint32_t kAddressLabel = 207;
constexpr uint32_t kPasswordLabel = 208;
constexpr uint32_t kPostOfficeLabel = 209;
constexpr uint32_t kGatewayLabel = 210;
constexpr uint32_t kBrowse = 211;
constexpr uint32_t kOk = 212;
constexpr uint32_t kCancel = 213;
constexpr uint32_t kChooseFolder = 214;
constexpr uint32_t kNotWritten = 215;
}  // namespace text

QString setupText(uint32_t id);

}  // namespace mailsetup
