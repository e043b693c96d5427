#pragma once

#include <QHash>
#include <QMutex>
#include <QSharedPointer>
#include <QStringList>

#include <vector>

namespace Log4Qt {

// The remembered values' keys as a tree of their characters, with the links
// that let a search read a text once, character by character, whatever the
// number of values (Aho and Corasick). Never changed once built, so any
// number of threads search one tree at once.
class ValueTrie
{
public:
    static const int root = 0;

    explicit ValueTrie(QStringList keys);

    bool isEmpty() const { return m_edges.empty(); }
    // The node after the character from the node: the longest key start
    // that the characters read so far end with.
    int step(int node, uint character) const;
    // The length of a key that the characters read so far end with, at the
    // node, and the next node to ask (-1 after the last): each key ending
    // there, longest first.
    int keyAt(int node) const { return m_nodes[node].endsKey ? node : m_nodes[node].keyLink; }
    int keyLength(int keyNode) const { return m_nodes[keyNode].depth; }
    int nextKey(int keyNode) const { return m_nodes[keyNode].keyLink; }

private:
    struct Edge
    {
        uint character;
        int to;
    };
    struct Node
    {
        int firstEdge = 0;
        int edgeCount = 0;
        int depth = 0;
        int fallback = 0;   // the longest key start that ends this one
        int keyLink = -1;   // the longest key that ends this one
        bool endsKey = false;
    };

    // Adds the node for the sorted keys [from, to), which share their first
    // `depth` characters, and those below it; returns its index.
    int build(const QStringList &keys, int from, int to, int depth);
    void linkFallbacks();
    int child(int node, uint character) const;

    std::vector<Node> m_nodes;
    std::vector<Edge> m_edges;
    // The root's children by their character, for the first 128.
    int m_rootAscii[128];
};

// The keys of the customer's values met, by meeting (a request, an answer,
// a form). The values of the latest keptMeetings meetings are always kept;
// older ones go, those met longest ago first, while more than keptValues
// are kept. Searches read the current tree without waiting for a change.
class RememberedValues
{
public:
    static const int keptValues = 1000;
    static const int keptMeetings = 100;

    RememberedValues();

    // The keys of one meeting.
    void add(const QStringList &keys);
    QSharedPointer<const ValueTrie> current() const;

private:
    // Drops the keys met longest ago, beyond those kept; whether any went.
    bool forgetOldest();

    QMutex m_changing;
    QHash<QString, quint64> m_lastMet;  // key -> its latest meeting
    quint64 m_meetings = 0;

    mutable QMutex m_publishing;
    QSharedPointer<const ValueTrie> m_trie;
};

} // namespace Log4Qt
