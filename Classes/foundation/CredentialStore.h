#pragma once
// A protected store for the account password. The desktop uses the Secret Service (libsecret);
// where none answers there is no store and the password lives for the session only.
#include <memory>
#include <string>

class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual bool Store(const std::string& key, const std::string& secret) = 0;
    virtual bool Lookup(const std::string& key, std::string& secret) = 0;  // false when absent
    virtual bool Erase(const std::string& key) = 0;
};

// The Secret Service store, or null when no session bus or no secret service answers.
std::unique_ptr<CredentialStore> CreateSecretServiceStore();
