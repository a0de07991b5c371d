#include "SessionStoreAdapter.h"

QCoro::Task<std::expected<void, QString>> SessionStoreAdapter::save(SessionRecord record)
{
    const auto repository = m_repository;
    auto saving = repository->save(std::move(record));
    const auto saved = co_await std::move(saving);
    if (!saved)
        co_return std::unexpected(saved.error().description);
    co_return {};
}
