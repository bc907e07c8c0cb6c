#include "engine/recovery/region_combiner.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "engine/recovery/region_kernel.h"
#include "engine/recovery/run_progress.h"

namespace {

// Inputs per batch at the most and batches in flight: enough to keep every stripe busy while
// the caller reads the next inputs, few enough to bound the memory.
constexpr std::size_t kBatchInputs = 16;
constexpr std::size_t kBatchesInFlight = 3;
static_assert(CRegionCombiner::kMostInFlight == kBatchInputs * (kBatchesInFlight + 1));
constexpr std::size_t kCallerStripes = 2;
// A stripe is worked in runs of this many bytes: a batch's runs and one output's run fit in
// a core's level-2 cache, and each output's run is read and written once for the batch.
constexpr std::size_t kRun = std::size_t{32} << 10;
constexpr std::size_t kAlign = 64;
// How often a wait with progress tells of the inputs done and looks whether to stop.
constexpr std::chrono::milliseconds kPoll{20};

}  // namespace

void CRegionCombiner::FreeBlock::operator()(unsigned char* block) const {
    std::free(block);
}

CRegionCombiner::Block CRegionCombiner::AllocateBlock(std::size_t size) {
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + kAlign - 1) / kAlign * kAlign;
    auto* memory = static_cast<unsigned char*>(std::aligned_alloc(kAlign, rounded));
    if (memory == nullptr) throw std::bad_alloc();
    std::memset(memory, 0, rounded);
    return Block(memory);
}

CRegionCombiner::CRegionCombiner(std::size_t outputs, std::size_t blockSize, unsigned threads,
                                 std::size_t mostInFlight)
    : m_nBlockSize(blockSize),
      m_nMostInFlight(std::max<std::size_t>(mostInFlight, 1)),
      // A batch filling holds fewer than its inputs: a block can always be taken beside it.
      m_nBatchInputs(
          std::clamp<std::size_t>(m_nMostInFlight / (kBatchesInFlight + 1), 1, kBatchInputs)) {
    const std::size_t most = (blockSize + kAlign - 1) / kAlign;
    // Stripes beyond the threads: room for the callers that would wait (a reader, the one
    // that calls Finish) to work beside them.
    const std::size_t wanted = threads == 0 ? 1 : std::size_t{threads} + kCallerStripes;
    m_nStripes =
        static_cast<unsigned>(std::clamp<std::size_t>(wanted, 1, std::max<std::size_t>(most, 1)));
    m_nStripe = (blockSize / m_nStripes + kAlign - 1) / kAlign * kAlign;
    m_next.assign(m_nStripes, 0);
    m_busy.assign(m_nStripes, false);
    m_outputs.reserve(outputs);
    for (std::size_t k = 0; k < outputs; ++k) m_outputs.push_back(AllocateBlock(blockSize));
    m_filling = std::make_shared<Batch>();
    // Room grows only in TakeBlock, so that no thread but the callers' ever needs memory.
    m_spare.reserve(std::min(m_nMostInFlight, kMostInFlight));
    if (threads == 0) return;
    const unsigned started = std::min(threads, m_nStripes);
    m_threads.reserve(started);
    try {
        for (unsigned stripe = 0; stripe < started; ++stripe) {
            m_threads.emplace_back([this, stripe] { StripeLoop(stripe); });
        }
    } catch (const std::exception&) {
        // A thread that could not be had (std::system_error, or std::bad_alloc for its state):
        // the caller works every batch alone.
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        for (std::thread& thread : m_threads) thread.join();
        m_threads.clear();
        m_stop = false;
    }
}

CRegionCombiner::~CRegionCombiner() {
    Stop();
    for (std::thread& thread : m_threads) thread.join();
}

void CRegionCombiner::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
}

template <typename Ready>
void CRegionCombiner::WaitWorking(std::unique_lock<std::mutex>& lock, Ready ready) {
    while (!m_stop && !ready()) {
        Unit unit;
        if (Claim(0, unit)) {
            lock.unlock();
            Run(std::move(unit));
            lock.lock();
        } else {
            m_changed.wait(lock);
        }
    }
}

CRegionCombiner::Block CRegionCombiner::TakeBlock() {
    std::unique_lock lock(m_mutex);
    WaitWorking(lock, [this] { return m_nInFlight < m_nMostInFlight; });
    if (m_stop) return Block();
    if (!m_spare.empty()) {
        ++m_nInFlight;
        Block block = std::move(m_spare.back());
        m_spare.pop_back();
        lock.unlock();
        std::memset(block.get(), 0, m_nBlockSize);
        return block;
    }
    if (m_spare.capacity() == m_nAllocated) m_spare.reserve(m_nAllocated * 2 + 1);
    ++m_nInFlight;
    ++m_nAllocated;
    lock.unlock();
    try {
        return AllocateBlock(m_nBlockSize);
    } catch (const std::bad_alloc&) {
        {
            std::lock_guard relock(m_mutex);
            --m_nInFlight;
            --m_nAllocated;
        }
        m_changed.notify_all();
        throw;
    }
}

void CRegionCombiner::Add(Block block, std::vector<std::uint16_t> coefficients) {
    if (m_stop) {
        GiveBack(std::move(block));
        return;
    }
    try {
        coefficients.resize(m_outputs.size(), 0);
        m_filling->inputs.reserve(m_nBatchInputs);
    } catch (const std::bad_alloc&) {
        GiveBack(std::move(block));
        throw;
    }
    m_filling->inputs.push_back({std::move(block), std::move(coefficients)});
    if (m_filling->inputs.size() == m_nBatchInputs) Publish();
}

void CRegionCombiner::GiveBack(Block block) {
    {
        std::lock_guard lock(m_mutex);
        m_spare.push_back(std::move(block));
        --m_nInFlight;
    }
    m_changed.notify_all();
}

void CRegionCombiner::Publish() {
    if (m_filling->inputs.empty()) return;
    // Had first: without memory for the next batch (or the queue's room), this one stays.
    std::shared_ptr<Batch> next = std::make_shared<Batch>();
    if (m_threads.empty()) {
        std::shared_ptr<Batch> batch = std::exchange(m_filling, std::move(next));
        Work(*batch, 0, m_nBlockSize);
        Release(std::move(batch));
        return;
    }
    bool published = false;
    {
        std::unique_lock lock(m_mutex);
        WaitWorking(lock, [this] { return m_published.size() < kBatchesInFlight; });
        if (!m_stop) {
            m_published.push_back(m_filling);
            published = true;
        }
    }
    std::shared_ptr<Batch> batch = std::exchange(m_filling, std::move(next));
    if (!published) {
        Release(std::move(batch));
        return;
    }
    m_changed.notify_all();
}

void CRegionCombiner::Finish() {
    Publish();
    std::unique_lock lock(m_mutex);
    WaitWorking(lock, [this] { return m_published.empty(); });
}

bool CRegionCombiner::Finish(CRunProgress& progress) {
    std::uint64_t told = m_nInputsDone.load();
    const auto tell = [&] {
        const std::uint64_t done = m_nInputsDone.load();
        if (done > told) progress.AddBytes((done - told) * m_nBlockSize);
        told = done;
    };
    if (!progress.Stopped()) Publish();
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_stop && progress.Stopped()) {
            lock.unlock();
            Stop();
            lock.lock();
        }
        if (m_stop) return false;
        if (m_published.empty()) break;
        Unit unit;
        if (Claim(0, unit)) {
            lock.unlock();
            Run(std::move(unit));
        } else {
            m_changed.wait_for(lock, kPoll);
            lock.unlock();
        }
        tell();
        lock.lock();
    }
    lock.unlock();
    tell();
    return true;
}

void CRegionCombiner::StripeLoop(unsigned stripe) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        Unit unit;
        m_changed.wait(lock, [&] { return m_stop.load() || Claim(stripe, unit); });
        if (m_stop) return;
        lock.unlock();
        Run(std::move(unit));
        lock.lock();
    }
}

bool CRegionCombiner::Claim(unsigned prefer, Unit& unit) {
    const std::uint64_t end = m_nFirstSeq + m_published.size();
    for (unsigned i = 0; i < m_nStripes; ++i) {
        const unsigned stripe = (prefer + i) % m_nStripes;
        if (m_busy[stripe] || m_next[stripe] == end) continue;
        m_busy[stripe] = true;
        unit = {stripe, m_published[static_cast<std::size_t>(m_next[stripe] - m_nFirstSeq)]};
        return true;
    }
    return false;
}

void CRegionCombiner::Run(Unit unit) {
    const std::size_t from = std::min(m_nBlockSize, unit.stripe * m_nStripe);
    const std::size_t to =
        unit.stripe + 1 == m_nStripes ? m_nBlockSize : std::min(m_nBlockSize, from + m_nStripe);
    Work(*unit.batch, from, to);
    bool last = false;
    {
        std::lock_guard lock(m_mutex);
        m_busy[unit.stripe] = false;
        ++m_next[unit.stripe];
        last = ++unit.batch->done == m_nStripes;
        if (last) {
            // Batches finish in order: each stripe works them in order.
            m_published.pop_front();
            ++m_nFirstSeq;
        }
    }
    if (last) {
        Release(std::move(unit.batch));
    } else {
        m_changed.notify_all();
    }
}

void CRegionCombiner::Work(const Batch& batch, std::size_t from, std::size_t to) {
    const CRegionKernel& kernel = CRegionKernel::Best();
    // Made here, on every stripe's thread, rather than once by the caller: a batch's factors
    // for every output would cost the caller more time than the inputs take to read.
    CRegionKernel::Factor factors[kBatchInputs];
    CRegionKernel::Term terms[kBatchInputs];
    // A run of all the outputs' bytes takes some milliseconds: a stop is seen between them.
    for (std::size_t run = from; run < to && !m_stop.load(std::memory_order_relaxed); run += kRun) {
        const std::size_t size = std::min(kRun, to - run);
        for (std::size_t k = 0; k < m_outputs.size(); ++k) {
            std::size_t count = 0;
            for (const Input& input : batch.inputs) {
                const std::uint16_t factor = input.coefficients[k];
                if (factor == 0) continue;
                factors[count] = kernel.Prepare(factor);
                terms[count] = {input.block.get() + run, &factors[count]};
                ++count;
            }
            kernel.MultiplyAccumulate(terms, count, m_outputs[k].get() + run, size);
        }
    }
}

void CRegionCombiner::Release(std::shared_ptr<Batch> batch) {
    {
        std::lock_guard lock(m_mutex);
        for (Input& input : batch->inputs) {
            m_spare.push_back(std::move(input.block));
            --m_nInFlight;
        }
    }
    m_nInputsDone += batch->inputs.size();
    m_changed.notify_all();
}
