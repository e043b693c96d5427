#pragma once

#include "echoforms_p.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

#include <list>
#include <string>
#include <memory>
#include <vector>

namespace Log4Qt {

// A node of the tree of the remembered keys: the characters from its parent
// to it (shared by the keys that begin alike), whether a key ends there, and
// its children by their first character. A node a search can reach is never
// changed: a change copies the nodes on its way, so any number of threads
// search one tree while the next is made.
class ValueNode
{
public:
    // Held in the node when short, as most are.
    using Label = std::u16string;

    const Label &label() const { return m_label; }
    bool endsKey() const { return m_endsKey; }
    // Whether a stem ends here: a key found with a case ending after it
    // (EchoKey::inflects).
    bool endsStem() const { return m_endsStem; }
    bool hasChildren() const { return !m_children.empty(); }
    // The digits that belong to an echo of the key ending here when written
    // just before or after it (EchoKey::beside).
    const QString &beside() const { return m_beside; }
    // The child whose label begins with the character; null when none.
    const ValueNode *child(uint character) const;

private:
    friend class ValueTree;

    struct Child
    {
        char16_t first;
        std::shared_ptr<ValueNode> node;
    };

    // The place of the child whose label begins with the character, or
    // where it would stand.
    std::vector<Child>::const_iterator placeOf(char16_t character) const;
    int indexOf(char16_t character) const;
    // Indexes the children by their character, for the characters below
    // the end of the Cyrillic block: the first step of every search.
    void index();

    // What a search reads comes first. The children by their first
    // character, ascending.
    std::vector<Child> m_children;
    Label m_label;
    bool m_endsKey = false;
    bool m_endsStem = false;
    // The change that made the node: only that change may alter it.
    quint64 m_change = 0;
    QString m_beside;
    // A child's place plus one by its character; 0 for none.
    std::vector<quint16> m_index;
};

// The tree of the remembered keys, changed a key at a time at a cost that
// depends on the key only; published whole after each change.
class ValueTree
{
public:
    ValueTree();

    void insert(const EchoKey &key);
    void remove(const QString &key);
    // The tree as changed so far; no later change alters it.
    std::shared_ptr<const ValueNode> publish();

private:
    using Slot = std::shared_ptr<ValueNode>;
    // The slot's node made alterable by this change: itself, or a copy.
    void own(Slot &slot) const;
    void insert(Slot &slot, const EchoKey &key, int from);
    void remove(Slot &slot, const QString &key, int from);
    // A child left without a key: dropped, or joined to its only child.
    void tidy(ValueNode &parent, int index) const;

    Slot m_root;
    quint64 m_change = 1;
};

// The customer's values met, as the keys of their echo forms. What the
// program sent or a customer typed is kept apart from what peers answered:
// each part keeps the keys met last, within its own bound in bytes, so an
// answer, however many values it brings, never pushes out what a run sent
// or typed. Keys held for someone (the client at the counter, a payment not
// final) are kept apart from both, whatever is met, until released; then
// they count as sent. Remembering a key costs what its length costs,
// however many are kept; searches read the latest published tree without
// waiting for a change.
class RememberedValues
{
public:
    enum Source { Sent, Answered };

    // About what a key costs kept: its characters twice (its entry and the
    // tree) and the entry and nodes around them.
    static int bytesOf(const QString &key) { return 512 + 4 * key.size(); }
    static const qint64 keptSentBytes = 4 * 1024 * 1024;
    static const qint64 keptAnsweredBytes = 12 * 1024 * 1024;

    RememberedValues();

    // The keys of values met together.
    void add(const QVector<EchoKey> &keys, Source source);
    // The keys of values held for the holder, with those held for it before.
    void hold(const QString &holder, const QVector<EchoKey> &keys);
    // The keys held for the holder count as sent, met last; those another
    // holder holds stay held.
    void release(const QString &holder);
    std::shared_ptr<const ValueNode> current() const;
    // What the keys kept cost, by bytesOf.
    qint64 keptBytes() const;

private:
    struct Kept
    {
        Source source;
        // In the order of its source while no one holds it.
        std::list<QString>::iterator place;
        int holders = 0;
        // Whether it is kept as a key, as a stem, or both.
        bool asKey = false;
        bool asStem = false;
    };

    void keep(const EchoKey &key, Source source);
    // Drops the keys met longest ago beyond the source's bound.
    void forgetBeyond(Source source);
    void publish();

    mutable QMutex m_changing;
    ValueTree m_tree;
    QHash<QString, Kept> m_kept;
    // Of each source, the keys no one holds in the order last met, the
    // oldest first.
    std::list<QString> m_order[2];
    qint64 m_bytes[2] = {0, 0};
    QHash<QString, QSet<QString>> m_held;
    qint64 m_heldBytes = 0;

    mutable QMutex m_publishing;
    std::shared_ptr<const ValueNode> m_current;
};

} // namespace Log4Qt
