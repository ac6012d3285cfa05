// The single source of the input commands that the lockstep simulation consumes. The active stream
// decides for the match driver whether the next logic frame may run and, when it may, hands that
// frame's commands in order to the command executor. Controls and bots enter it only through
// FrameStream<T>::AddCommand.
//
// FrameStream<> is the stream of any command type (the driver's entry); FrameStream<T> adds the
// command lists. Lock protocol for streams filled on another thread: buffCmd has its own lock;
// commandList is appended to under the buffCmd lock; frameList is appended to and read under the
// frameList lock, taken inside the buffCmd lock when both are needed. An entry's commands are in
// commandList before the entry is in frameList.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/game_event.h"
#include "core/game_event_type_info.h"
#include "core/singleton_behaviour.h"
#include "engine/field_visitor.h"
#include "engine/format.h"
#include "engine/guard.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "match/command_executor_base.h"
#include "variables/cast_cache.h"

namespace MTLS {

template <class T = void>
class FrameStream;

template <>
class FrameStream<void> : public SingletonBehaviour<FrameStream<void>> {
public:
    /// A state report is made on every logic frame that is a multiple of it; 0 or less: none.
    std::int32_t reportInterval = 30;

    /// The active stream's loaded notice; nothing without a stream.
    static void OnGameLoaded();
    /// Once per rendered frame before the first ExecuteFrame; false without a stream.
    static bool LoopControlEnter(std::int32_t i);
    /// Whether logic frame i may run now, its commands delivered when it may; false without a stream.
    static bool ExecuteFrame(std::int32_t i);

    void VisitFields(engine::FieldVisitor& v) override;

protected:
    virtual void OnGameLoadedInternal() = 0;
    virtual bool ExecuteFrameInternal(std::int32_t frame) = 0;
    virtual bool LoopControlEnterInternal(std::int32_t frame) = 0;

    /// After the commands of `frame` were delivered: reports when the frame is a multiple of
    /// reportInterval.
    void ReportFrame(std::int32_t frame);
    /// The state report of `frame`. Here: recorded with the match driver (state hash and report).
    /// Network streams send it.
    virtual void OnGameReport(std::int32_t frame);
};

template <class T>
class FrameStream : public FrameStream<void> {
public:
    struct Command {
        /// Index of the player in the match's player list.
        std::int32_t playerId = 0;
        T data{};
    };
    /// The commands of logic frame i (the entry at position i) are commandList[startIndex] ..
    /// commandList[startIndex + count - 1]; `frame` is a label no lookup reads.
    struct CommandFrame {
        std::int32_t frame = 0;
        std::int32_t startIndex = 0;
        std::int32_t count = 0;
        friend bool operator==(const CommandFrame&, const CommandFrame&) = default;
    };

    /// Hands a player's command to the active stream when it takes commands of type T; otherwise
    /// (no stream, another type) the command is dropped.
    static void AddCommand(std::int32_t playerId, const T& command) {
        if (FrameStream* stream = derivedInstance()) stream->AddCommandInternal(playerId, command);
    }
    /// The active stream as a stream of T, or nullptr.
    static FrameStream* derivedInstance() {
        return variables::CachedDynamicCast<FrameStream>(FrameStream<>::instance());
    }

    /// A copy of frameList, taken under its lock.
    std::vector<CommandFrame> GetFrameList() const {
        std::lock_guard lock(m_frameListLock);
        return frameList;
    }
    /// A copy of commandList, taken under the buffCmd lock.
    std::vector<Command> GetCommandList() const {
        std::lock_guard lock(m_buffCmdLock);
        return commandList;
    }
    /// Commands received and not yet assigned to a frame.
    std::size_t pendingCount() const {
        std::lock_guard lock(m_buffCmdLock);
        return buffCmd.size();
    }

protected:
    virtual void AddCommandInternal(std::int32_t playerId, const T& commandData) = 0;

    /// Appends a command to buffCmd under its lock.
    void Buffer(std::int32_t playerId, const T& command) {
        std::lock_guard lock(m_buffCmdLock);
        buffCmd.push_back(Command{playerId, command});
    }

    /// Makes the buffered commands the entry of `frame`: appended to commandList, then the entry to
    /// frameList; buffCmd is emptied and its commands returned for delivery. A command added while
    /// they are delivered belongs to the next frame. buffCmd goes on in the storage of a batch handed
    /// back through Recycle, so that buffering a frame's commands does not allocate every frame.
    std::vector<Command> TakeBufferedAsFrame(std::int32_t frame) {
        std::lock_guard lock(m_buffCmdLock);
        const auto start = static_cast<std::int32_t>(commandList.size());
        const auto count = static_cast<std::int32_t>(buffCmd.size());
        commandList.insert(commandList.end(), buffCmd.begin(), buffCmd.end());
        {
            std::lock_guard frames(m_frameListLock);
            frameList.push_back(CommandFrame{frame, start, count});
        }
        std::vector<Command> batch;
        batch.swap(buffCmd);
        buffCmd.swap(m_spareBatch);  // empty: Recycle clears what it keeps
        return batch;
    }

    /// Hands back a batch that TakeBufferedAsFrame returned, once it is delivered: its storage
    /// buffers a later frame. The larger of the kept and the returned storage is kept.
    void Recycle(std::vector<Command>&& batch) {
        batch.clear();
        std::lock_guard lock(m_buffCmdLock);
        if (batch.capacity() > m_spareBatch.capacity()) m_spareBatch = std::move(batch);
    }

    /// The entry at position `frame`, or false when there is none.
    bool ReadFrame(std::int32_t frame, CommandFrame& entry) const {
        std::lock_guard lock(m_frameListLock);
        if (frame < 0 || static_cast<std::size_t>(frame) >= frameList.size()) return false;
        entry = frameList[static_cast<std::size_t>(frame)];
        return true;
    }
    std::int32_t frameCount() const {
        std::lock_guard lock(m_frameListLock);
        return static_cast<std::int32_t>(frameList.size());
    }

    /// The commands of an entry, copied under the buffCmd lock; false (and an error) when the entry
    /// points outside commandList.
    bool ReadCommands(const CommandFrame& entry, std::int32_t frame, std::vector<Command>& out) const {
        std::lock_guard lock(m_buffCmdLock);
        const auto size = static_cast<std::int64_t>(commandList.size());
        const std::int64_t first = entry.startIndex;
        const std::int64_t end = first + entry.count;
        if (first < 0 || end > size) {
            engine::Debug::LogError(engine::Format(
                "Frame {0} names commands {1} to {2}, beyond the {3} recorded", frame, first, end - 1, size));
            return false;
        }
        out.assign(commandList.begin() + first, commandList.begin() + end);
        return true;
    }

    /// Hands commands in order to the executor of T. Without one, logs "{T} executor not found"
    /// and delivers nothing. A failing command is logged and the next one runs. Returns false when
    /// the stream itself was destroyed by a command (nothing more may touch it).
    bool Deliver(const std::vector<Command>& commands) {
        if (commands.empty()) return true;
        engine::Ref<CommandExecutor<T>> executor(CommandExecutor<T>::instance());
        if (!executor) {
            engine::Debug::LogError(CommandTypeName() + " executor not found");
            return true;
        }
        const engine::Ref<FrameStream> self(this);
        for (const Command& command : commands) {
            CommandExecutor<T>* target = executor.get();
            if (target == nullptr) break;
            engine::GuardedCall("CommandExecutor.Execute",
                                [&] { target->Execute(command.playerId, command.data); });
            if (!self) return false;
        }
        return true;
    }

    /// The command type's full name, as log lines name it.
    static const std::string& CommandTypeName() {
        static const std::string name = GameEventTypeInfo::GetCSTypeFullName(GameEventType::Of<T>());
        return name;
    }

    std::vector<Command> commandList;
    std::vector<CommandFrame> frameList;
    std::vector<Command> buffCmd;
    /// Empty storage for buffCmd (see Recycle), under the buffCmd lock.
    std::vector<Command> m_spareBatch;
    mutable std::mutex m_buffCmdLock;
    mutable std::mutex m_frameListLock;
};

}  // namespace MTLS
