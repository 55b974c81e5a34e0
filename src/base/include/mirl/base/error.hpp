#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <variant>

// How every library below the programs says that something went wrong: a value that names what
// is wrong and, when it is about a file, where. Libraries return it (`Result<T>`, `Status`); only
// the programs' edges turn it into an exception, a line on standard error or a message box.

namespace mirl {

/// What went wrong, and where when it is about a place in a file.
struct Error {
    Error() = default;
    /// An error about `what`, in `file` at `line` and `column` when they are given.
    explicit Error(std::string what_, std::string file_ = {}, std::uint32_t line_ = 0,
                   std::uint32_t column_ = 0)
        : what(std::move(what_)), file(std::move(file_)), line(line_), column(column_) {}
    /// An error in the command line itself, after which a hint to --help may follow.
    static Error Usage(std::string what) {
        Error error(std::move(what));
        error.usage = true;
        return error;
    }

    std::string what;         ///< what is wrong, without the program's name and without a "."
    std::string file;         ///< the file as the user named it; empty when none is concerned
    std::uint32_t line = 0;   ///< 1-based; 0 when the error is about the file as a whole
    std::uint32_t column = 0; ///< 1-based, in characters; 0 when only the line is known
    bool usage = false;       ///< the command line itself is malformed: a hint to --help may follow

    /// One line: "FILE:LINE:COLUMN: what", "FILE: what" without a place, or "what" alone.
    std::string Text() const;
};

/// A value of type T, or the Error that kept it from being made.
template <class T> class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}     // NOLINT: implicit on purpose
    Result(Error error) : state_(std::move(error)) {} // NOLINT: implicit on purpose

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const Error& error() const { return std::get<1>(state_); }

private:
    std::variant<T, Error> state_;
};

/// Success, or the Error that stopped the work.
class [[nodiscard]] Status {
public:
    Status() = default;
    Status(Error error) : error_(std::move(error)), failed_(true) {} // NOLINT: implicit on purpose

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    bool failed_ = false;
};

/// An Error thrown across the layers of one program, to be caught and reported at its edge
/// (`main`, the window's message box). Libraries below the programs return errors instead.
class Failure : public std::exception {
public:
    explicit Failure(Error error) : error_(std::move(error)), text_(error_.Text()) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const Error& error() const { return error_; }

private:
    Error error_;
    std::string text_;
};

/// The value of `result`, or its error thrown as a Failure: for the programs' edges.
template <class T> T ValueOrThrow(Result<T> result) {
    if (!result) throw Failure(result.error());
    return std::move(result).value();
}

/// Throws the status's error as a Failure: for the programs' edges.
inline void ThrowIfFailed(const Status& status) {
    if (!status) throw Failure(status.error());
}

} // namespace mirl
