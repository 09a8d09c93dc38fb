// Error values of the older library's streams and files.
#pragma once

#include <cstdint>

namespace oldmosa {

// 64-bit error value: 0 success, positive library numbers below, -1 an operating-system
// error with no library number, -2 an operation the class does not implement.
using VError = int64_t;

enum : int16_t {
  kErrNone = 0,
  kErrSystem = -1,         // operating-system error with no library equivalent
  kErrNotImplemented = -2, // the class does not implement the operation
  kErrMemory = 100,        // allocating or locking a block failed; memory full
  kErrNoHandleData = 103,  // handle stream: no data address when opened for reading
  kErrEndOfData = 200,     // a read or a position went past the end
  kErrNotOpen = 201,       // initial state, after a close
  kErrAlreadyOpen = 202,   // already open; permission error
  kErrNoRoom = 203,        // growing a handle failed; disk full
  kErrLocked = 204,        // handle, file or volume locked; access denied
  kErrReadOnly = 205,      // the pointer stream is read-only
  kErrOpenForWriting = 206,// a reading operation on a stream open for writing
  kErrOpenForReading = 207,// a writing operation on a stream open for reading
  kErrNothing = 208,       // no handle, inner stream, file or name; file not found
  kErrRemoveFailed = 210,  // removing an existing file before creating it again failed
  kErrOpenFailed = 211,    // opening the file failed in every access mode
  kErrCloseFailed = 212,   // closing the file failed
  kErrNotWritable = 213,   // the file is not open for writing
  kErrArchiveCopy = 214,   // folder archive: copying a file's data failed
  kErrFinalStep = 215,     // the final step after closing a written file failed
  kErrCreateRefused = 217, // creation refused: open, or exists and replacing not asked
  kErrRefused = 218,       // the transfer checker refused; user cancelled
  kErrColonInName = 219,   // a new name contains a colon
  kErrBadData = 220,       // unrecognised magic or tag, digest mismatch, foreign part file
};

}  // namespace oldmosa
