#pragma once

// The open encrypted store of one account.
class SessionStorePort {
public:
    virtual ~SessionStorePort() = default;
};
