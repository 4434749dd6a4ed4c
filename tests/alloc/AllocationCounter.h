#pragma once

namespace kelotest
{

// Counts the heap allocations (operator new in every form, and the C allocation
// functions) that the calling thread makes while this object is alive.
class AllocationCount
{
public:
    AllocationCount() noexcept;
    ~AllocationCount();

    long count() const noexcept;

    AllocationCount (const AllocationCount&) = delete;
    AllocationCount& operator= (const AllocationCount&) = delete;

private:
    long startCount;
    bool wasCounting;
};

} // namespace kelotest
