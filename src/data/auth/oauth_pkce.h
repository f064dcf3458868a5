#pragma once

#include <QString>

// Proof key for the code exchange of the hosted web sign-in (S256), and the state value
// that ties the browser's answer to the request that asked for it.
namespace OAuthPkce {

// 32 random bytes, base64url without padding (43 characters).
[[nodiscard]] QString makeVerifier();
// base64url(SHA-256(verifier)) without padding.
[[nodiscard]] QString challengeFor(const QString &verifier);
// 16 random bytes, base64url without padding.
[[nodiscard]] QString makeState();

}  // namespace OAuthPkce
