#pragma once
// The users' rights strings of an old version brought to the 2012 layout: chart rights
// (USUGRAFI, forty positions, position k the right to chart number k), report rights
// (USUREPOR, twenty) and rights (USUPODER, twenty).
#include <QString>
#include <optional>

namespace kstr {

struct DerechosNuevos {
    std::optional<QString> USUGRAFI, USUREPOR, USUPODER;   // nullopt: left as copied
    bool reinicia = false;   // USUSSTAT 0, USUBEGIN 8 August 2011, USUPROFI empty, USUTWMOD 0
    bool soloTwmod = false;  // USUTWMOD 0 alone
};

// The rights of one user copied from version `version` (1.5, 2001, 2002, 2003, 2005, 2008)
// with its old texts (a null value passes as an empty text).
DerechosNuevos DerechosDeVersion(double version, const QString& grafi, const QString& poder);

}  // namespace kstr
