/*
 * Keeps the remembered keys in a prefix tree that is copied as it changes, and bounds them by
 * bytes, dropping those met longest ago. add(), hold() and release() work under m_changing: they
 * update the entries, the order lists and the byte counts, alter the tree to match and publish it
 * once at the end. current() takes m_publishing alone and hands out the last published root, so a
 * search keeps its own tree alive while the next is made.
 */
#include "rememberedvalues_p.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace Log4Qt {

namespace {

// A negative length takes the rest of the key.
ValueNode::Label labelOf(const QString &key, int from, int length = -1)
{
    return ValueNode::Label(reinterpret_cast<const char16_t *>(key.utf16()) + from,
                            std::size_t(length < 0 ? key.size() - from : length));
}

} // namespace

std::vector<ValueNode::Child>::const_iterator ValueNode::placeOf(char16_t character) const
{
    return std::lower_bound(m_children.begin(), m_children.end(), character,
                            [](const Child &child, char16_t c) { return child.first < c; });
}

int ValueNode::indexOf(char16_t character) const
{
    const auto place = placeOf(character);
    return place != m_children.end() && place->first == character ? int(place - m_children.begin()) : -1;
}

const ValueNode *ValueNode::child(uint character) const
{
    // Only a root is indexed, by publish(); other nodes have an empty index and go on to the
    // search below.
    if (character < m_index.size()) {
        const quint16 place = m_index[character];
        return place ? m_children[place - 1u].node.get() : nullptr;
    }
    if (character > 0xFFFF || m_children.empty())
        return nullptr;
    // Children of consecutive characters (digits) by their place.
    const uint offset = character - m_children.front().first;
    // The characters ascend without repeats, so this span means no gaps: "3", "4", "5" span 2 with
    // 3 children, and "4" stands at offset 1. A character below the first wraps to a huge unsigned
    // offset and finds nothing.
    if (std::size_t(m_children.back().first - m_children.front().first) == m_children.size() - 1)
        return offset < m_children.size() ? m_children[offset].node.get() : nullptr;
    const int index = indexOf(char16_t(character));
    return index < 0 ? nullptr : m_children[std::size_t(index)].node.get();
}

void ValueNode::index()
{
    const uint indexed = 0x0500;
    // Starts from zeros, as a copied root still carries the places its children had before the
    // change.
    m_index.assign(indexed, 0);
    for (std::size_t i = 0; i < m_children.size() && m_children[i].first < indexed; ++i)
        m_index[m_children[i].first] = quint16(i + 1);
}

ValueTree::ValueTree()
    : m_root(std::make_shared<ValueNode>())
{
}

// A node stamped with the current change has not been published yet and is altered in place. Any
// other is replaced by a copy whose children stay shared until the way down reaches them.
void ValueTree::own(Slot &slot) const
{
    if (slot->m_change == m_change)
        return;
    slot = std::make_shared<ValueNode>(*slot);
    slot->m_change = m_change;
}

void ValueTree::insert(const EchoKey &key)
{
    insert(m_root, key, 0);
}

// The first "from" characters of the key are matched already, the slot's own label included.
void ValueTree::insert(Slot &slot, const EchoKey &key, int from)
{
    own(slot);
    ValueNode &node = *slot;
    // Flags are only added here, so one node can end both a key and a stem; an empty "beside"
    // leaves the earlier one.
    if (from == key.key.size()) {
        (key.inflects ? node.m_endsStem : node.m_endsKey) = true;
        if (!key.beside.isEmpty())
            node.m_beside = key.beside;
        return;
    }
    const char16_t first = key.key.at(from).unicode();
    const auto place = node.m_children.begin() + (node.placeOf(first) - node.m_children.cbegin());
    if (place == node.m_children.end() || place->first != first) {
        auto leaf = std::make_shared<ValueNode>();
        leaf->m_change = m_change;
        leaf->m_label = labelOf(key.key, from);
        (key.inflects ? leaf->m_endsStem : leaf->m_endsKey) = true;
        leaf->m_beside = key.beside;
        node.m_children.insert(place, {first, std::move(leaf)});
        return;
    }
    Slot &child = place->node;
    const ValueNode::Label label = child->m_label;
    int common = 1;
    while (std::size_t(common) < label.size() && from + common < key.key.size()
           && label[std::size_t(common)] == key.key.at(from + common).unicode())
        ++common;
    // With "петр" in the tree, "петя" shares 3 characters: the child keeps "р", a new middle node
    // takes "пет", and the call below adds "я" beside "р". For the key "пет" that call marks the
    // middle node itself.
    if (std::size_t(common) < label.size()) {
        // The key parts from the child's label inside it.
        own(child);
        child->m_label = label.substr(std::size_t(common));
        auto middle = std::make_shared<ValueNode>();
        middle->m_change = m_change;
        middle->m_label = label.substr(0, std::size_t(common));
        // Braces evaluate left to right, so the first character is read before the child is moved
        // away.
        middle->m_children.push_back({child->m_label.front(), std::move(child)});
        child = std::move(middle);
    }
    insert(child, key, from + common);
}

void ValueTree::remove(const QString &key)
{
    remove(m_root, key, 0);
}

void ValueTree::remove(Slot &slot, const QString &key, int from)
{
    own(slot);
    ValueNode &node = *slot;
    if (from == key.size()) {
        node.m_endsKey = false;
        node.m_endsStem = false;
        node.m_beside.clear();
        return;
    }
    const int index = node.indexOf(key.at(from).unicode());
    if (index < 0)
        return;
    Slot &child = node.m_children[std::size_t(index)].node;
    const int length = int(child->m_label.size());
    // A key that ends inside the label gives a shorter piece and differs too: "пет" is not found
    // under "петр".
    if (labelOf(key, from, qMin(length, key.size() - from)) != child->m_label)
        return;
    remove(child, key, from + length);
    // Runs as the recursion returns, once the child has its final shape; the root is never dropped
    // or joined.
    tidy(node, index);
}

void ValueTree::tidy(ValueNode &parent, int index) const
{
    Slot &child = parent.m_children[std::size_t(index)].node;
    if (child->m_endsKey || child->m_endsStem || child->m_children.size() > 1)
        return;
    if (child->m_children.empty()) {
        parent.m_children.erase(parent.m_children.begin() + index);
        return;
    }
    // A node that only passes on to one child becomes part of its label.
    Slot only = child->m_children.front().node;
    // A published tree may share this node, so it is made alterable before its label grows.
    own(only);
    // Once "петя" is gone, "пет" and its only child "р" become "петр" again. The parent's entry
    // still holds the right first character.
    only->m_label.insert(0, child->m_label);
    child = std::move(only);
}

std::shared_ptr<const ValueNode> ValueTree::publish()
{
    // A root from an earlier change may be in use by searches and is not written to; a new one is
    // indexed before anyone can reach it.
    if (m_root->m_change == m_change)
        m_root->index();
    // From now on a change copies what it alters.
    ++m_change;
    return m_root;
}

// m_tree is declared before m_current and so is ready to be published here; current() has a tree
// from the start.
RememberedValues::RememberedValues()
    : m_current(m_tree.publish())
{
}

void RememberedValues::add(const QVector<EchoKey> &keys, Source source)
{
    if (keys.isEmpty())
        return;
    QMutexLocker locker(&m_changing);
    for (const EchoKey &key : keys) {
        keep(key, source);
        // Checked after each key, so a batch larger than the bound pushes out its own first keys.
        forgetBeyond(source);
    }
    publish();
}

void RememberedValues::hold(const QString &holder, const QVector<EchoKey> &keys)
{
    if (keys.isEmpty())
        return;
    QMutexLocker locker(&m_changing);
    QSet<QString> &held = m_held[holder];
    for (const EchoKey &key : keys) {
        keep(key, Sent);
        // A holder counts once for a key, however often it holds it, so release() takes off
        // exactly one.
        if (held.contains(key.key))
            continue;
        held.insert(key.key);
        Kept &kept = m_kept[key.key];
        if (kept.holders++ > 0)
            continue;
        // The place is invalid from here until release() sets a new one; keep() returns before
        // using it while the key has holders. Out of the order list, the key is also out of reach
        // of forgetBeyond().
        m_order[kept.source].erase(kept.place);
        m_bytes[kept.source] -= bytesOf(key.key);
        m_heldBytes += bytesOf(key.key);
    }
    publish();
}

void RememberedValues::release(const QString &holder)
{
    QMutexLocker locker(&m_changing);
    const auto found = m_held.find(holder);
    if (found == m_held.end())
        return;
    std::list<QString> &order = m_order[Sent];
    for (const QString &key : qAsConst(found.value())) {
        Kept &kept = m_kept[key];
        // With two holders the count goes from 2 to 1 and the key stays held; the last release
        // puts it back in order.
        if (--kept.holders > 0)
            continue;
        kept.source = Sent;
        order.push_back(key);
        kept.place = std::prev(order.end());
        m_heldBytes -= bytesOf(key);
        m_bytes[Sent] += bytesOf(key);
    }
    m_held.erase(found);
    forgetBeyond(Sent);
    publish();
}

void RememberedValues::publish()
{
    std::shared_ptr<const ValueNode> tree = m_tree.publish();
    {
        // Only the swap is locked: the old root is let go after this block, so freeing its nodes
        // keeps no reader waiting.
        QMutexLocker publishing(&m_publishing);
        m_current.swap(tree);
    }
    // The tree before goes once no search reads it any more, here or there.
}

void RememberedValues::keep(const EchoKey &key, Source source)
{
    const auto found = m_kept.find(key.key);
    if (found == m_kept.end()) {
        m_tree.insert(key);
        std::list<QString> &order = m_order[source];
        order.push_back(key.key);
        Kept kept{source, std::prev(order.end())};
        (key.inflects ? kept.asStem : kept.asKey) = true;
        m_kept.insert(key.key, kept);
        m_bytes[source] += bytesOf(key.key);
        return;
    }
    Kept &kept = found.value();
    // A key met again as a stem, or with its series, is found so too.
    bool &as = key.inflects ? kept.asStem : kept.asKey;
    if (!as || !key.beside.isEmpty())
        m_tree.insert(key);
    as = true;
    // What was sent stays with what was sent when an answer echoes it; what
    // is held stays held.
    if (kept.holders > 0 || (kept.source == Sent && source == Answered))
        return;
    // Splicing moves the list's own element, between lists too, so kept.place stays valid.
    m_order[source].splice(m_order[source].end(), m_order[kept.source], kept.place);
    if (kept.source != source) {
        m_bytes[kept.source] -= bytesOf(key.key);
        m_bytes[source] += bytesOf(key.key);
        kept.source = source;
    }
}

void RememberedValues::forgetBeyond(Source source)
{
    const qint64 bound = source == Sent ? keptSentBytes : keptAnsweredBytes;
    std::list<QString> &order = m_order[source];
    // A key of 10 characters costs 512 + 4 * 10 = 552 bytes, so 4 MiB keeps 7598 of them.
    while (m_bytes[source] > bound && !order.empty()) {
        // Copied, since pop_front() destroys the list's string.
        const QString key = order.front();
        order.pop_front();
        m_kept.remove(key);
        m_tree.remove(key);
        m_bytes[source] -= bytesOf(key);
    }
}

std::shared_ptr<const ValueNode> RememberedValues::current() const
{
    QMutexLocker locker(&m_publishing);
    return m_current;
}

qint64 RememberedValues::keptBytes() const
{
    // The lock makes the three sums belong to one moment; a key with several holders counts once.
    QMutexLocker locker(&m_changing);
    return m_bytes[Sent] + m_bytes[Answered] + m_heldBytes;
}

} // namespace Log4Qt
