#pragma once

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Tells the coroutines and callbacks an object started whether it still
// exists, and hands them the object only for the instant they use it.
//
// The one way to write a coroutine that may outlive its owner: take an
// OwnerGuard by value, reach the owner only inside `with`, and wait outside
// it. Work that needs the owner's members is started inside `with` and
// awaited after it returned; after every wait the guard is asked again.
//
//     static QCoro::Task<> refresh(OwnerGuard<Model> owner)
//     {
//         std::optional<QCoro::Task<Reply>> asking;
//         owner.with([&](Model &self) { asking.emplace(self.service().ask()); });
//         if (!asking)
//             co_return;
//         const Reply reply = co_await std::move(*asking);
//         owner.with([&](Model &self) { self.apply(reply); });
//     }
//
// A member coroutine, which holds `this` by nature, asks `alive()` after
// every wait before it touches a member.
//
// Nothing hands out the shared cell: the only strong reference besides the
// owner's lives inside `with` for the call of a callable that cannot suspend
// (a callable whose result is awaitable is refused, which refuses every
// coroutine), so once the owner ends its lifetime every guard sees it gone.
template<typename Owner> class OwnerGuard {
public:
    OwnerGuard() = default;

    bool alive() const { return !m_cell.expired(); }

    // Calls `use` with the owner while it exists. Returns whether it ran, or
    // the callable's result when there is one.
    template<typename Use>
    requires std::invocable<Use, Owner &>
    auto with(Use &&use) const
    {
        using Result = std::invoke_result_t<Use, Owner &>;
        static_assert(!awaitable<Result>,
                      "a callable given the owner must not suspend: start the work inside, "
                      "await it outside");
        static_assert(!std::is_reference_v<Result> && !std::is_same_v<Result, Owner *>,
                      "the owner must not leave the callable");
        const auto cell = m_cell.lock();
        if constexpr (std::is_void_v<Result>) {
            if (!cell)
                return false;
            std::forward<Use>(use)(**cell);
            return true;
        } else {
            if (!cell)
                return std::optional<Result>();
            return std::optional<Result>(std::forward<Use>(use)(**cell));
        }
    }

private:
    template<typename> friend class OwnerLifetime;

    template<typename T> static constexpr bool awaitable = requires(T &&value)
    {
        std::forward<T>(value).operator co_await();
    }
    || requires(T &&value) { operator co_await(std::forward<T>(value)); }
    || requires(T &value) { value.await_ready(); };

    explicit OwnerGuard(std::weak_ptr<Owner *> cell) : m_cell(std::move(cell)) { }

    std::weak_ptr<Owner *> m_cell;
};

// Held by the owner as a member; ends when the owner's destructor starts
// (call end() first thing there, before members go).
template<typename Owner> class OwnerLifetime {
public:
    explicit OwnerLifetime(Owner &owner) : m_cell(std::make_shared<Owner *>(&owner)) { }
    OwnerLifetime(const OwnerLifetime &) = delete;
    OwnerLifetime &operator=(const OwnerLifetime &) = delete;
    ~OwnerLifetime() { end(); }

    // Every guard finds the owner gone from here on.
    void end() { m_cell.reset(); }
    OwnerGuard<Owner> guard() const { return OwnerGuard<Owner>(m_cell); }

private:
    std::shared_ptr<Owner *> m_cell;
};
