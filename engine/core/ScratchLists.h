#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

// Lists a function borrows for one call and leaves for the next, so once they have grown a
// steady frame allocates nothing. Calls may nest (a callback inside one makes another): each
// depth has a list of its own, and the deque keeps the outer ones in place while an inner one is
// added. A lease is a local; leases end in the reverse order they were taken.
template <typename T>
class ScratchLists {
public:
    class Lease {
    public:
        explicit Lease(ScratchLists& owner) : m_owner(owner), m_list(owner.Borrow()) {}
        ~Lease() { --m_owner.m_depth; }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        std::vector<T>& operator*() const { return m_list; }
        std::vector<T>* operator->() const { return &m_list; }

    private:
        ScratchLists& m_owner;
        std::vector<T>& m_list;
    };

    // An empty list, the caller's until the lease ends.
    Lease Take() { return Lease(*this); }

private:
    std::vector<T>& Borrow() {
        if (m_depth == m_lists.size()) m_lists.emplace_back();
        std::vector<T>& list = m_lists[m_depth++];
        list.clear();
        return list;
    }

    std::deque<std::vector<T>> m_lists;
    std::size_t m_depth = 0;
};

}  // namespace engine
