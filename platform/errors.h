// HabError: the one error type of the program.
#pragma once
// The one error type of the program: a run-time error with the number and description the
// user would have seen from the original (6 "Overflow", 9 "Subscript out of range", ...).
#include <stdexcept>
#include <string>

struct HabError : std::runtime_error {
    int number;
    std::string description;
    HabError(int num, std::string desc)
        : std::runtime_error(desc), number(num), description(std::move(desc)) {}
};

namespace err {
enum : int {
    InvalidCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    Subscript = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    BadFileName = 52,
    FileNotFound = 53,
    DiskFull = 61,
    InputPastEnd = 62,
    PermissionDenied = 70,
    PathFileAccess = 75,
    PathNotFound = 76,
};
[[noreturn]] void raise(int number);  // standard description
[[noreturn]] void raise(int number, const std::string& description);
std::string describe(int number);
// The run-time error a failed system call stands for (no such file, no permission, disk
// full); anything else is a path/file access error.
[[noreturn]] void raiseErrno(int errnoValue);
}  // namespace err
