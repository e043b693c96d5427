#include "rememberedvalues_p.h"

#include <algorithm>
#include <utility>

namespace Log4Qt {

ValueTrie::ValueTrie(QStringList keys)
{
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    build(keys, 0, keys.size(), 0);
    linkFallbacks();
    for (uint c = 0; c < 128; ++c)
        m_rootAscii[c] = child(root, c);
}

int ValueTrie::build(const QStringList &keys, int from, int to, int depth)
{
    const int index = static_cast<int>(m_nodes.size());
    m_nodes.emplace_back();
    m_nodes[index].depth = depth;
    // A key that ends here sorts before those it is the start of.
    int first = from;
    while (first < to && keys.at(first).size() == depth) {
        m_nodes[index].endsKey = true;
        ++first;
    }
    std::vector<std::pair<uint, std::pair<int, int>>> children;
    while (first < to) {
        const uint character = keys.at(first).at(depth).unicode();
        int last = first;
        while (last < to && keys.at(last).at(depth).unicode() == character)
            ++last;
        children.push_back({character, {first, last}});
        first = last;
    }
    const int firstEdge = static_cast<int>(m_edges.size());
    m_nodes[index].firstEdge = firstEdge;
    m_nodes[index].edgeCount = static_cast<int>(children.size());
    m_edges.resize(m_edges.size() + children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const int child = build(keys, children[i].second.first, children[i].second.second, depth + 1);
        m_edges[firstEdge + i] = {children[i].first, child};
    }
    return index;
}

void ValueTrie::linkFallbacks()
{
    // Breadth first: a node's fallback is nearer the root than the node.
    std::vector<int> queue{root};
    for (std::size_t at = 0; at < queue.size(); ++at) {
        const int node = queue[at];
        const Node &parent = m_nodes[node];
        for (int e = parent.firstEdge; e < parent.firstEdge + parent.edgeCount; ++e) {
            const uint character = m_edges[e].character;
            const int to = m_edges[e].to;
            int fallback = root;
            if (node != root) {
                int from = m_nodes[node].fallback;
                while (from != root && child(from, character) < 0)
                    from = m_nodes[from].fallback;
                const int next = child(from, character);
                fallback = next >= 0 && next != to ? next : root;
            }
            m_nodes[to].fallback = fallback;
            m_nodes[to].keyLink = m_nodes[fallback].endsKey ? fallback : m_nodes[fallback].keyLink;
            queue.push_back(to);
        }
    }
}

int ValueTrie::child(int node, uint character) const
{
    const Node &from = m_nodes[node];
    const Edge *begin = m_edges.data() + from.firstEdge;
    const Edge *end = begin + from.edgeCount;
    if (from.edgeCount <= 8) {
        for (const Edge *edge = begin; edge != end; ++edge) {
            if (edge->character == character)
                return edge->to;
        }
        return -1;
    }
    // Children of consecutive characters (digits) by their place.
    const uint offset = character - begin->character;
    if (end[-1].character - begin->character == uint(from.edgeCount - 1))
        return offset < uint(from.edgeCount) ? begin[offset].to : -1;
    const Edge *found = std::lower_bound(begin, end, character,
                                         [](const Edge &edge, uint c) { return edge.character < c; });
    return found != end && found->character == character ? found->to : -1;
}

int ValueTrie::step(int node, uint character) const
{
    for (;;) {
        const int next = node == root && character < 128 ? m_rootAscii[character] : child(node, character);
        if (next >= 0)
            return next;
        if (node == root)
            return root;
        node = m_nodes[node].fallback;
    }
}

RememberedValues::RememberedValues()
    : m_trie(QSharedPointer<const ValueTrie>::create(QStringList()))
{
}

void RememberedValues::add(const QStringList &keys)
{
    if (keys.isEmpty())
        return;
    QMutexLocker locker(&m_changing);
    ++m_meetings;
    bool changed = false;
    for (const QString &key : keys) {
        auto found = m_lastMet.find(key);
        if (found == m_lastMet.end()) {
            m_lastMet.insert(key, m_meetings);
            changed = true;
        } else {
            found.value() = m_meetings;
        }
    }
    if (forgetOldest())
        changed = true;
    if (!changed)
        return;
    // Built outside the searches' lock: a search goes on with the tree it has.
    const QSharedPointer<const ValueTrie> trie = QSharedPointer<const ValueTrie>::create(m_lastMet.keys());
    QMutexLocker publishing(&m_publishing);
    m_trie = trie;
}

bool RememberedValues::forgetOldest()
{
    if (m_lastMet.size() <= keptValues)
        return false;
    std::vector<std::pair<quint64, QString>> old;
    for (auto it = m_lastMet.cbegin(); it != m_lastMet.cend(); ++it) {
        if (it.value() + keptMeetings <= m_meetings)
            old.emplace_back(it.value(), it.key());
    }
    std::sort(old.begin(), old.end());
    bool forgot = false;
    for (const auto &entry : old) {
        if (m_lastMet.size() <= keptValues)
            break;
        m_lastMet.remove(entry.second);
        forgot = true;
    }
    return forgot;
}

QSharedPointer<const ValueTrie> RememberedValues::current() const
{
    QMutexLocker locker(&m_publishing);
    return m_trie;
}

} // namespace Log4Qt
