#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CRunProgress;

// Linear combinations of equal-sized blocks over GF(2^16): each output block is the sum of
// the input blocks added, each times its own coefficient for that output. The work (inputs
// times outputs region products) is cut into stripes of bytes of every output, each worked by
// one thread at a time, so no two threads write the same bytes; inputs go in batches, and each
// stripe is taken in short runs that stay in the core's cache across all outputs. A caller that
// would wait for the threads (TakeBlock, Add, Finish) works stripes meanwhile, so that a thread
// the run already has combines rather than sits idle.
class CRegionCombiner {
public:
    struct FreeBlock {
        void operator()(unsigned char* block) const;
    };
    using Block = std::unique_ptr<unsigned char[], FreeBlock>;

    // The input blocks in flight by default: four batches of 16.
    static constexpr std::size_t kMostInFlight = 64;

    // blockSize: a multiple of 4. threads: 0, or none that can be started, and the caller
    // does the work itself. mostInFlight: the input blocks taken and not yet given back
    // never exceed it (at least 1); under kMostInFlight the batches are smaller.
    CRegionCombiner(std::size_t outputs, std::size_t blockSize, unsigned threads,
                    std::size_t mostInFlight = kMostInFlight);
    // Stops at once, dropping what is not done.
    ~CRegionCombiner();
    CRegionCombiner(const CRegionCombiner&) = delete;
    CRegionCombiner& operator=(const CRegionCombiner&) = delete;

    // A zeroed block of blockSize bytes, 64-byte aligned, for Add. Waits while the most
    // inputs that may be held are in flight; empty once stopped. Throws std::bad_alloc.
    Block TakeBlock();
    // Adds coefficients[k] times block to output k for each k (one coefficient per output).
    // Throws std::bad_alloc; dropped once stopped.
    void Add(Block block, std::vector<std::uint16_t> coefficients);
    // Waits until every input added is in the outputs.
    void Finish();
    // The same, telling progress of the bytes of each input combined while it waits (a block's
    // size each) and asking it whether to stop: false once it says so, the work then stopped
    // (Stop) within some tens of milliseconds.
    bool Finish(CRunProgress& progress);
    // Drops the work not done, from any thread: every wait returns, the threads end at their
    // next run of bytes, and the outputs are no longer the sums.
    void Stop();
    bool Stopped() const { return m_stop.load(); }
    // The inputs in the outputs so far.
    std::uint64_t InputsDone() const { return m_nInputsDone.load(); }

    std::size_t Outputs() const { return m_outputs.size(); }
    std::size_t BlockSize() const { return m_nBlockSize; }
    const unsigned char* Output(std::size_t k) const { return m_outputs[k].get(); }
    unsigned char* Output(std::size_t k) { return m_outputs[k].get(); }

    static Block AllocateBlock(std::size_t size);

private:
    struct Input {
        Block block;
        std::vector<std::uint16_t> coefficients;
    };
    struct Batch {
        std::vector<Input> inputs;
        unsigned done = 0;  // stripes finished with it
    };
    struct Unit {
        unsigned stripe = 0;
        std::shared_ptr<Batch> batch;
    };

    void Publish();
    void StripeLoop(unsigned stripe);
    // Under the lock: the next batch of a stripe no thread works, the first from prefer on.
    bool Claim(unsigned prefer, Unit& unit);
    // Without the lock.
    void Run(Unit unit);
    // Until ready() or a stop, working stripes when there are any.
    template <typename Ready>
    void WaitWorking(std::unique_lock<std::mutex>& lock, Ready ready);
    void Work(const Batch& batch, std::size_t from, std::size_t to);
    void Release(std::shared_ptr<Batch> batch);
    // A block taken and not added.
    void GiveBack(Block block);

    std::size_t m_nBlockSize;
    std::size_t m_nMostInFlight;
    std::size_t m_nBatchInputs;
    std::size_t m_nStripe = 0;
    unsigned m_nStripes = 1;
    std::vector<Block> m_outputs;
    std::shared_ptr<Batch> m_filling;

    std::mutex m_mutex;
    std::condition_variable m_changed;               // a stripe, a batch or room, or stop
    std::deque<std::shared_ptr<Batch>> m_published;  // in order, until every stripe is done
    std::uint64_t m_nFirstSeq = 0;                   // the sequence number of its front
    std::vector<std::uint64_t> m_next;               // each stripe's next batch to work
    std::vector<bool> m_busy;                        // each stripe's, while a thread works it
    std::vector<Block> m_spare;
    std::size_t m_nInFlight = 0;   // input blocks taken and not yet given back
    std::size_t m_nAllocated = 0;  // input blocks ever allocated: room for each in m_spare
    std::atomic<bool> m_stop{false};
    std::atomic<std::uint64_t> m_nInputsDone{0};
    std::vector<std::thread> m_threads;
};
