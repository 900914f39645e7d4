/*
 * Name lists for methods, baits and rigs, each in alphabetical order; being inline, each is one
 * list shared by every file that includes this header, so a new entry here reaches all its users,
 * and keeping the order is up to the editor.
 */
#pragma once
// The fixed choices that the catch form and the input suggestions offer.

#include <QStringList>

namespace tarnwick {

inline const QStringList builtInMethods{QStringLiteral("Bottom"), QStringLiteral("Feeder"), QStringLiteral("Float"),
                                        QStringLiteral("Fly"), QStringLiteral("Lure"), QStringLiteral("Spinning")};
inline const QStringList builtInBaits{QStringLiteral("Boilie"), QStringLiteral("Bread"), QStringLiteral("Maggot"),
                                      QStringLiteral("Spinner"), QStringLiteral("Sweetcorn"), QStringLiteral("Worm")};
inline const QStringList builtInRigs{QStringLiteral("Carolina rig"), QStringLiteral("Drop shot"), QStringLiteral("Hair rig"),
                                     QStringLiteral("Ledger"), QStringLiteral("Paternoster"), QStringLiteral("Waggler")};

} // namespace tarnwick
