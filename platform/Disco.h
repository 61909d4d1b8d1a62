#pragma once
// Writes to disk that the suite checks in one place: every settings writer and the embedded
// database engine stop on the first failed write (full disk, file-size limit) and report it.
#include <QString>
#include <QtGlobal>
#include <cstddef>

namespace kstr::disco {

// Writes all `n` bytes of `p` to `fd`, resuming after partial writes and interrupts. False
// with errno set when any write fails.
bool EscribeTodo(int fd, const char* p, size_t n);

// Copies the file `de` to the new file `a` (which must not exist) through EscribeTodo and
// makes it durable; after a failure no file is left at `a`. Answers 0, or the errno of the
// first failure (EEXIST when `a` exists).
int CopiaDurable(const QString& de, const QString& a);

// A file-size limit (RLIMIT_FSIZE) then makes writes fail with EFBIG instead of ending the
// program by signal; such a failure is reported as any other write error. Call once at start.
void LimiteTamanoComoError();

// Test seam: after `bytes` more bytes written through EscribeTodo or by the embedded engine,
// every further write fails as on a full disk (ENOSPC). A negative value lifts the limit.
void LimitaEscritura(qint64 bytes);
bool LimiteActivo();
// Takes `n` bytes from the budget of the seam; false (errno ENOSPC) when it is spent.
bool ConsumeEscritura(qint64 n);

}  // namespace kstr::disco
