#pragma once
// Errors of the photo library's disk and of files that are no image: they decide whether a run
// over many photos ends or goes on without one.

#include "exceptions/exceptions.h"

namespace tarnwick {

// The library's side of a copy failed (the disk is full or read-only, the photo folder is not
// writable, the drive is gone): no photo of the run can go in, so the run ends with it instead of
// counting each photo as unreadable. The message names the library and the reason.
class LibraryWriteError : public TarnwickError {
public:
    using TarnwickError::TarnwickError;
    QString text() const override { return message(); }
};

// A file with an image name whose content does not decode as an image of the accepted formats
// (a text file named .jpg): skipped and named like a photo that cannot be read.
class NotAnImageError : public FormatError {
public:
    using FormatError::FormatError;
    QString text() const override { return message(); }
};

} // namespace tarnwick
