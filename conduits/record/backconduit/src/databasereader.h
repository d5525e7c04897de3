#pragma once
// One open handheld database read whole into an image: the header from its information
// record (record count filled in), the application and sort info blocks, every record
// or resource. Nothing is written anywhere: the caller writes the image once it is
// complete.
#include <cstdint>

#include "hdbimage/image.h"
#include "syncapi/syncapi.h"

namespace backconduit {

// 0, or the code of the first read that failed (a communication error while reading a
// block included; a block the handheld does not give is left out).
long readDatabase(uint8_t handle, const SyncDbInfo& info, hdbimage::Image* image);

}  // namespace backconduit
