#pragma once
// Waits, letting events run, until a condition holds (at most a few seconds); a test fails
// when it never does. Use it in place of QTRY_VERIFY, whose failure GoogleTest does not see.
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace kstr::test {
template <class F>
bool EsperaQue(F condicion, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condicion()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}
}  // namespace kstr::test

#define ESPERA_QUE(c) ASSERT_TRUE(::kstr::test::EsperaQue([&] { return bool(c); })) << "never true: " #c
