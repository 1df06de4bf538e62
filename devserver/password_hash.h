#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Salted PBKDF2-HMAC-SHA256 password hashes, stored as one text:
//   pbkdf2-sha256$<iterations>$<salt, base64>$<derived key, base64>
namespace password_hash {

inline constexpr int kDefaultIterations = 100000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;

QString hash(const QString& password, int iterations = kDefaultIterations);

// True when the password derives the stored key. A stored text that cannot be parsed never matches.
bool verify(const QString& password, const QString& stored);

// Spends the time of one verification, for log-ins with an unknown user name.
void burnOneVerification(const QString& password);

// Compares without an early exit, so the time taken does not tell where two keys differ.
bool constantTimeEquals(const QByteArray& a, const QByteArray& b);

} // namespace password_hash
