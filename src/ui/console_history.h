// The console's commands of this session, recalled with Up and Down into the current '>' line.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

class ConsoleHistory {
  public:
    static constexpr int kCapacity = 100;

    // A command just entered (the line after its '>'): kept unless empty or the same as the last one.
    void Add(const QString& command) {
        Restart();
        if (command.isEmpty() || (!entries.isEmpty() && entries.last() == command)) return;
        entries.append(command);
        if (entries.size() > kCapacity) entries.removeFirst();
        position = entries.size();
    }

    // One command further back; the line being typed is kept to come back to. Nothing at the oldest.
    std::optional<QString> Older(const QString& current) {
        if (position == 0) return std::nullopt;
        if (position == entries.size()) draft = current;
        return entries[--position];
    }

    // One command forward, and past the newest the line that was being typed.
    std::optional<QString> Newer() {
        if (position >= entries.size()) return std::nullopt;
        ++position;
        return position == entries.size() ? draft : entries[position];
    }

    void Restart() {
        position = entries.size();
        draft.clear();
    }

    const QStringList& Entries() const { return entries; }

  private:
    QStringList entries;
    qsizetype position = 0;
    QString draft;
};

} // namespace quorvel
