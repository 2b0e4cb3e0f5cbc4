/*
 * Turns error numbers and errno values into thrown HabErrors. raiseErrno maps a system error to
 * one of the program's numbers and passes it to raise, which looks up the standard text with
 * describe; the two-argument raise carries the caller's own text instead. A number that describe
 * does not know still gets a general description.
 */
#include "platform/errors.h"

#include <cerrno>

namespace err {
std::string describe(int number) {
    switch (number) {
        case InvalidCall:
            return "Invalid procedure call or argument";
        case Overflow:
            return "Overflow";
        case OutOfMemory:
            return "Out of memory";
        case Subscript:
            return "Subscript out of range";
        case DivisionByZero:
            return "Division by zero";
        case TypeMismatch:
            return "Type mismatch";
        case BadFileName:
            return "Bad file name or number";
        case FileNotFound:
            return "File not found";
        case DiskFull:
            return "Disk full";
        case InputPastEnd:
            return "Input past end of file";
        case PermissionDenied:
            return "Permission denied";
        case PathFileAccess:
            return "Path/File access error";
        case PathNotFound:
            return "Path not found";
        default:
            return "Application-defined or object-defined error";
    }
}
void raise(int number) {
    throw HabError(number, describe(number));
}
void raise(int number, const std::string& description) {
    throw HabError(number, description);
}
// No case needs a break, since raise never returns. Callers should save errno before any cleanup
// call that might change it, and pass the saved value.
void raiseErrno(int e) {
    switch (e) {
        case ENOENT:
            raise(FileNotFound);
        case ENOTDIR:
            raise(PathNotFound);
        case EACCES:
        case EPERM:
        case EROFS:
            raise(PermissionDenied);
        case ENOSPC:
        case EDQUOT:
            raise(DiskFull);
        default:
            raise(PathFileAccess);
    }
}
}  // namespace err
