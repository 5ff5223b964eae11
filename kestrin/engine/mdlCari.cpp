#include "mdlCari.h"

#include "FileAccess.h"
#include "mdSpliter.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace mdlCari {

namespace {

using kestrin::files::Listing;
using kestrin::files::Reader;
using Kind = Listing::Kind;
using mdSpliter::Outcome;
using mdSpliter::Verdict;

constexpr kestrin::Char kSeparator = std::filesystem::path::preferred_separator;

// How far the walk may run ahead of the steps it has carried out, and how many listed
// folders (each an open handle) it may hold meanwhile.
constexpr std::size_t kLookahead = 512; // a power of two: the pool's ring
constexpr std::size_t kOpenFolders = 64;

void EnsureSeparator(Text& path) {
    if (path.empty() || path.back() != kSeparator) {
        path += kSeparator;
    }
}

// What the listing alone rules out: anything but a regular file, files too small for a
// search window, names the cutter refuses. Entries whose kind is unknown are tried.
bool MayQualify(const Listing::Entry& entry) {
    if (entry.kind != Kind::File && entry.kind != Kind::Unknown) {
        return false;
    }
    if (entry.sized && entry.size < mdSpliter::kWindowMargin + mdSpliter::kShortestWindow) {
        return false;
    }
    return !mdSpliter::RefusedByName(entry.name);
}

// One entry tested: read-only, so it may run on any thread.
struct Decision {
    bool opened = false;
    Verdict verdict;
    std::unique_ptr<Reader> file; // held open only when a repair is due
};

Decision Decide(const Listing& listing, Listing::Entry entry, const Text& path) {
    Decision decision;
    if (entry.kind == Kind::File && !entry.sized && (!listing.Stat(entry) || !MayQualify(entry))) {
        return decision;
    }
    auto file = std::make_unique<Reader>();
    if (!listing.OpenFile(entry, *file)) {
        return decision;
    }
    decision.opened = true;
    decision.verdict = mdSpliter::Decide(path, *file, false);
    if (decision.verdict.repair != Verdict::Repair::None) {
        decision.file = std::move(file);
    }
    return decision;
}

// Threads that decide entries ahead of the walk. Jobs are numbered in walk order and taken
// in that order; the walk collects each decision by its number, helping with waiting jobs
// instead of idling.
class Pool {
public:
    explicit Pool(unsigned threads) : slots_(kLookahead) {
        for (unsigned i = 1; i < threads; ++i) {
            workers_.emplace_back([this] { Work(); });
        }
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;
    ~Pool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    // The entry and path must stay in place until the decision is taken.
    std::uint64_t Submit(const Listing& listing, const Listing::Entry& entry, const Text& path) {
        Slot& slot = slots_[submitted_ % kLookahead];
        slot.listing = &listing;
        slot.entry = &entry;
        slot.path = &path;
        slot.done.store(0, std::memory_order_relaxed);
        return submitted_++;
    }

    // Lets the workers see what was submitted; once per folder, so that waking them is rare.
    void Publish() {
        if (published_.load(std::memory_order_relaxed) == submitted_) {
            return;
        }
        published_.store(submitted_, std::memory_order_release);
        { std::lock_guard<std::mutex> lock(mutex_); }
        wake_.notify_all();
    }

    Decision Take(std::uint64_t ticket) {
        Publish();
        Slot& slot = slots_[ticket % kLookahead];
        while (slot.done.load(std::memory_order_acquire) == 0) {
            if (!RunOne()) {
                slot.done.wait(0, std::memory_order_acquire);
            }
        }
        return std::move(slot.decision);
    }

private:
    struct Slot {
        const Listing* listing = nullptr;
        const Listing::Entry* entry = nullptr;
        const Text* path = nullptr;
        Decision decision;
        std::atomic<int> done{0};
    };

    bool RunOne() {
        std::uint64_t ticket = next_.load(std::memory_order_relaxed);
        while (ticket < published_.load(std::memory_order_acquire)) {
            if (next_.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel)) {
                Slot& slot = slots_[ticket % kLookahead];
                slot.decision = Decide(*slot.listing, *slot.entry, *slot.path);
                slot.done.store(1, std::memory_order_release);
                slot.done.notify_all();
                return true;
            }
        }
        return false;
    }

    void Work() {
        for (;;) {
            if (RunOne()) {
                continue;
            }
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] {
                return closing_ || next_.load() < published_.load(std::memory_order_acquire);
            });
            if (closing_) {
                return;
            }
        }
    }

    std::vector<Slot> slots_;
    std::uint64_t submitted_ = 0; // the walk's thread only
    std::atomic<std::uint64_t> published_{0};
    std::atomic<std::uint64_t> next_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool closing_ = false;
    std::vector<std::thread> workers_;
};

// The walk. It lists folders and lines up steps in walk order; each step is carried out on
// the calling thread, at once with one thread, or a little later while the pool decides
// the files ahead of it. Only carrying out a step touches the listener or the disk.
class Walker {
public:
    Walker(ScanListener& listener, unsigned threads) : listener_(listener) {
        if (threads > 1) {
            pool_ = std::make_unique<Pool>(threads);
        }
    }
    Walker(const Walker&) = delete;
    Walker& operator=(const Walker&) = delete;
    ~Walker() { Halt(); }

    // A folder's own entries; returns its subfolders, in listing order.
    std::vector<Text> FilesPass(Text path) {
        EnsureSeparator(path);
        std::vector<Text> subfolders;
        if (halted_) {
            return subfolders;
        }
        while (openFolders_ >= kOpenFolders && !pending_.empty() && !halted_) {
            RunHead();
        }
        auto listing = std::make_shared<Listing>();
        ++openFolders_; // until its FilesDone step
        if (listing->Open(path)) {
            const std::vector<Listing::Entry>& entries = listing->Entries();
            for (std::size_t i = 0; i < entries.size() && !halted_; ++i) {
                const Listing::Entry& entry = entries[i];
                // An entry whose kind cannot be read counts as a folder; listing it yields
                // nothing.
                if (entry.kind == Kind::Folder || entry.kind == Kind::Unknown) {
                    subfolders.push_back(entry.name);
                }
                Step step;
                step.type = entry.kind == Kind::Link ? Step::Type::Link : Step::Type::File;
                step.listing = listing;
                step.entry = &entry;
                step.path = path + entry.name;
                Emit(std::move(step));
            }
        }
        Step done;
        done.type = Step::Type::FilesDone;
        done.listing = std::move(listing);
        Emit(std::move(done));
        if (pool_) {
            pool_->Publish();
        }
        return subfolders;
    }

    // The subfolders' entries, then the tree below each of them in turn.
    void TreePass(const Text& path, const std::vector<Text>& subfolders) {
        std::vector<std::pair<Text, std::vector<Text>>> children;
        for (const Text& name : subfolders) {
            if (halted_) {
                return;
            }
            Step step;
            step.type = Step::Type::Folder;
            step.path = path + name + kSeparator;
            Emit(std::move(step));
            Text folder = path + name + kSeparator;
            std::vector<Text> below = FilesPass(folder);
            children.emplace_back(std::move(folder), std::move(below));
        }
        for (const auto& [folder, below] : children) {
            if (halted_) {
                return;
            }
            TreePass(folder, below);
        }
    }

    // The subfolders of one folder, from its listing alone.
    static std::vector<Text> SubfoldersOf(const Text& path) {
        std::vector<Text> subfolders;
        Listing listing;
        if (listing.Open(path)) {
            for (const Listing::Entry& entry : listing.Entries()) {
                if (entry.kind == Kind::Folder || entry.kind == Kind::Unknown) {
                    subfolders.push_back(entry.name);
                }
            }
        }
        return subfolders;
    }

    ScanTotals Finish() {
        while (!pending_.empty() && !halted_) {
            RunHead();
        }
        return totals_;
    }

private:
    struct Step {
        enum class Type { Folder, File, Link, FilesDone };
        Type type = Type::File;
        std::shared_ptr<const Listing> listing; // File, Link, FilesDone
        const Listing::Entry* entry = nullptr;  // File, Link
        Text path;                              // the folder (Folder), the file (File)
        bool decide = false;
        std::uint64_t ticket = 0;
    };

    void Emit(Step&& step) {
        if (halted_) {
            return;
        }
        step.decide = step.type == Step::Type::File && MayQualify(*step.entry);
        pending_.push_back(std::move(step));
        if (pool_ == nullptr) {
            RunHead();
            return;
        }
        Step& queued = pending_.back();
        if (queued.decide) {
            queued.ticket = pool_->Submit(*queued.listing, *queued.entry, queued.path);
        }
        while (pending_.size() >= kLookahead && !halted_) {
            RunHead();
        }
    }

    void RunHead() {
        // A worker may still be reading the head step's entry and path: its decision is
        // taken before the step moves.
        Decision decision;
        if (pool_ && pending_.front().decide) {
            decision = pool_->Take(pending_.front().ticket);
        }
        Step step = std::move(pending_.front());
        pending_.pop_front();
        switch (step.type) {
        case Step::Type::Folder:
            if (Stopped()) {
                return;
            }
            listener_.DoEvents();
            listener_.ShowFolder(step.path);
            listener_.DoEvents();
            break;
        case Step::Type::Link:
            // Links and junctions are neither tested nor entered: a loop would never end.
            if (!Stopped()) {
                ++totals_.entries;
            }
            break;
        case Step::Type::File:
            if (Stopped()) {
                return;
            }
            ++totals_.entries;
            listener_.ShowFile(step.entry->name);
            listener_.DoEvents();
            if (step.decide) {
                if (!pool_) {
                    decision = Decide(*step.listing, *step.entry, step.path);
                }
                Carry(step.path, decision);
            }
            listener_.DoEvents();
            break;
        case Step::Type::FilesDone:
            listener_.DoEvents();
            --openFolders_;
            break;
        }
    }

    void Carry(const Text& path, Decision& decision) {
        totals_.opened += decision.opened ? 1 : 0;
        if (!decision.file) {
            return;
        }
        switch (mdSpliter::Carry(path, *decision.file, decision.verdict, listener_)) {
        case Outcome::Nothing:
            break;
        case Outcome::RepairedFailedCheck:
            ++totals_.failedCheck;
            [[fallthrough]];
        case Outcome::Repaired:
            ++totals_.repairs;
            break;
        case Outcome::NameTaken:
            ++totals_.nameTaken;
            break;
        case Outcome::Failed:
            ++totals_.failures;
            break;
        }
    }

    bool Stopped() {
        if (!listener_.ScanStopped()) {
            return false;
        }
        Halt();
        return true;
    }

    // Nothing lined up is carried out any more. The pool ends first: its jobs point into
    // the steps.
    void Halt() {
        halted_ = true;
        pool_.reset();
        pending_.clear();
    }

    ScanListener& listener_;
    std::unique_ptr<Pool> pool_;
    std::deque<Step> pending_;
    std::size_t openFolders_ = 0;
    bool halted_ = false;
    ScanTotals totals_;
};

} // namespace

void ScanFolderFiles(Text path, ScanListener& listener) {
    Walker walker(listener, 1);
    walker.FilesPass(std::move(path));
    walker.Finish();
}

void ScanFolderTree(Text path, ScanListener& listener) {
    EnsureSeparator(path);
    Walker walker(listener, 1);
    walker.TreePass(path, Walker::SubfoldersOf(path));
    walker.Finish();
}

ScanTotals ScanRoot(const Text& path, ScanListener& listener, unsigned threads) {
    Text root = path;
    EnsureSeparator(root);
    Walker walker(listener, threads == 0 ? 1 : threads);
    walker.TreePass(root, walker.FilesPass(root));
    return walker.Finish();
}

} // namespace mdlCari
