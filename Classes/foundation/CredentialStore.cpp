/*
 * Keeps secrets in the Secret Service through libsecret's blocking calls. The factory function
 * first probes for a session bus and a service, and the store it returns files each secret under
 * one text attribute.
 */
#include "foundation/CredentialStore.h"

#include <libsecret/secret.h>

#include <cstdlib>

namespace {

// The three store operations share this schema, so an entry written by one is matched by the
// others. The null name ends the attribute list.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.tankbattle.Credential",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

class SecretServiceStore : public CredentialStore {
public:
    bool Store(const std::string& key, const std::string& secret) override {
        GError* err = nullptr;
        gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, "tankbattle account",
                                                 secret.c_str(), nullptr, &err, "key", key.c_str(), nullptr);
        if (err) g_error_free(err);
        return ok;
    }

    // Null means absent or failed alike, and then the caller's string is untouched.
    bool Lookup(const std::string& key, std::string& secret) override {
        GError* err = nullptr;
        gchar* p = secret_password_lookup_sync(schema(), nullptr, &err, "key", key.c_str(), nullptr);
        if (err) g_error_free(err);
        if (!p) return false;
        secret = p;
        // libsecret allocated this text, so its own free function must release it.
        secret_password_free(p);
        return true;
    }

    // False also when no entry matched the key.
    bool Erase(const std::string& key) override {
        GError* err = nullptr;
        gboolean ok = secret_password_clear_sync(schema(), nullptr, &err, "key", key.c_str(), nullptr);
        if (err) g_error_free(err);
        return ok;
    }
};

}  // namespace

std::unique_ptr<CredentialStore> CreateSecretServiceStore() {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) return nullptr;
    GError* err = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &err);
    if (err) g_error_free(err);
    if (!service) return nullptr;
    // The reference served the probe alone; the password calls find the service themselves.
    g_object_unref(service);
    return std::make_unique<SecretServiceStore>();
}
