#pragma once
// The desktop's secret store: the freedesktop Secret Service (GNOME Keyring,
// KWallet...) reached over the session bus through libsecret. There is no
// fallback: when no service answers, every call fails and says so.

#include <memory>

#include "ulo/platform/secret_store.hpp"

namespace ulo::platform {

std::unique_ptr<SecretStore> make_secret_service_store();

}  // namespace ulo::platform
