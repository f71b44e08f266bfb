//===-- tests/TreeNodeTest.cpp - adding and removing children keep chain and iterators -===//
#include "LibraryObjects.h"
#include "MessageCapture.h"
#include "Slots.h"

#include "s/PropertyHolder.h"
#include "s/TreeDataModel.h"
#include "s/TreeNode.h"
#include "s/TreeNodeItr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::TreeGroupNode;
using Vn::Eng::TreeNode;
using VnI::ITreeNode;
using VnI::ITreeNodeItr;

namespace {

using VnTest::CountOf;
using Holder = VnTest::NamedHolder;

// A node with no holder; a given parent is only named, not linked, until AddChild.
RefCountPtr<ITreeNode> Node(RefCountPtr<ITreeNode> parent = nullptr) {
    return TreeNode::CreateInstance(nullptr, std::move(parent));
}

// Raw pointers in chain order; CurrentItem's reference is dropped at once, so the nodes need
// another holder.
std::vector<ITreeNode*> Children(const RefCountPtr<ITreeNode>& node) {
    std::vector<ITreeNode*> out;
    for (auto it = node->GetChildren(); !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem().Get());
    }
    return out;
}

// A group node's name, or "?" for a node that is no group node.
std::string NameOf(ITreeNode* node) {
    // FromInterface yields the implementation object, and the cast tells a group node from a plain
    // one.
    auto* group = dynamic_cast<TreeGroupNode*>(TreeNode::FromInterface(node));
    return group != nullptr ? group->GetName().str() : "?";
}

// An iterator over node's children standing on the child at position.
RefCountPtr<ITreeNodeItr> At(const RefCountPtr<ITreeNode>& node, int position) {
    // Stepping past the last child leaves the iterator at its end: with three children, position 3
    // is the end.
    auto it = node->GetChildren();
    for (int i = 0; i < position; ++i) {
        it->Next();
    }
    return it;
}

// A parent with children C, B, A (added A, then B, then C).
struct Family {
    // Members are initialised in declaration order, so `parent` exists before a, b and c name it;
    // each AddChild puts its child in front, giving C, B, A.
    RefCountPtr<ITreeNode> parent = Node();
    RefCountPtr<ITreeNode> a = Node(parent), b = Node(parent), c = Node(parent);
    Family() {
        parent->AddChild(a);
        parent->AddChild(b);
        parent->AddChild(c);
    }
};

} // namespace

// Children come out newest first, each naming `parent`.
TEST(TreeLinking, ChildrenComeOutNewestFirstAndNameTheirParent) {
    Family f;
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.b.Get(), f.a.Get()}));
    EXPECT_TRUE(f.parent->HasChildren());
    EXPECT_FALSE(f.a->HasChildren());
    for (auto* child : {f.a.Get(), f.b.Get(), f.c.Get()}) {
        EXPECT_EQ(child->GetParent().Get(), f.parent.Get());
    }
    EXPECT_EQ(f.parent->GetParent(), nullptr);
    // A child made with a parent names it, but is not linked until added, and does not
    // keep its parent alive.
    auto d = Node(f.parent);
    EXPECT_EQ(d->GetParent().Get(), f.parent.Get());
    EXPECT_EQ(Children(f.parent).size(), 3u);
    // Children do not count toward their parent: its count stays 1 with three children and a named
    // child.
    EXPECT_EQ(CountOf(f.parent.Get()), 1);
}

// Adding A again moves it from last to first; adding the first child again changes nothing.
TEST(TreeLinking, AddingANodeAgainMovesItToTheFrontOnce) {
    Family f;
    f.parent->AddChild(f.a);
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.a.Get(), f.c.Get(), f.b.Get()}));
    f.parent->AddChild(f.a);
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.a.Get(), f.c.Get(), f.b.Get()}));
    EXPECT_EQ(CountOf(f.a.Get()), 2) << "the chain holds it once, the test once";
}

TEST(TreeLinking, InsertGoesInFrontOfTheIteratorsChild) {
    // Positions 0 to 2 of C, B, A; an end iterator does not append.
    for (int position : {1, 0, 3}) {
        SCOPED_TRACE(position);
        Family f;
        auto d = Node();
        std::vector<ITreeNode*> expected{f.c.Get(), f.b.Get(), f.a.Get()};
        if (position < 3) {
            expected.insert(expected.begin() + position, d.Get());
        }
        // At position 1 the expected chain is C, D, B, A.
        EXPECT_EQ(f.parent->InsertChild(d, At(f.parent, position)), 1);
        EXPECT_EQ(Children(f.parent), expected);
        EXPECT_EQ(d->GetParent().Get(), position < 3 ? f.parent.Get() : nullptr);
        EXPECT_EQ(CountOf(d.Get()), position < 3 ? 2 : 1);
    }
}

// B before itself, a position taken from another parent's chain, a null node and a null position
// all leave both chains as they were.
TEST(TreeLinking, InsertRefusesTheNodeBeforeItselfAndForeignPositions) {
    Family f;
    f.parent->InsertChild(f.b, At(f.parent, 1));
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.b.Get(), f.a.Get()}));

    Family other;
    auto d = Node();
    f.parent->InsertChild(d, At(other.parent, 1));
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.b.Get(), f.a.Get()}));
    EXPECT_EQ(Children(other.parent),
              (std::vector<ITreeNode*>{other.c.Get(), other.b.Get(), other.a.Get()}));

    f.parent->InsertChild(nullptr, At(f.parent, 0));
    f.parent->InsertChild(d, nullptr);
    EXPECT_EQ(Children(f.parent).size(), 3u);
}

TEST(TreeLinking, InsertMovesASiblingWithinTheChain) {
    Family f;
    // A is at index 0 before it is removed, so it ends up at the front: A, C, B.
    f.parent->InsertChild(f.a, At(f.parent, 0)); // the last one to the front
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.a.Get(), f.c.Get(), f.b.Get()}));
    // In A, C, B, index 2 is B, so A lands between C and B; moving within the chain adds no
    // reference.
    f.parent->InsertChild(f.a, At(f.parent, 2)); // and back in front of B
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.a.Get(), f.b.Get()}));
    EXPECT_EQ(CountOf(f.a.Get()), 2);
}

// Removing through the iterator advances it to the next child, B, drops the chain's reference to C
// and keeps C's parent link.
TEST(TreeLinking, RemovingTheFirstChildMovesTheIteratorOn) {
    Family f;
    auto it = At(f.parent, 0);
    EXPECT_EQ(f.parent->RemoveChild(it), 1);
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.b.Get(), f.a.Get()}));
    EXPECT_EQ(it->CurrentItem().Get(), f.b.Get());
    EXPECT_EQ(CountOf(f.c.Get()), 1) << "the chain let go of it";
    EXPECT_EQ(f.c->GetParent().Get(), f.parent.Get()) << "a removed node keeps its parent link";
}

TEST(TreeLinking, RemovingAMiddleChildJoinsItsNeighbours) {
    Family f;
    // Index 1 is B, so C and A become neighbours.
    f.parent->RemoveChild(At(f.parent, 1));
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.a.Get()}));
    // A's previous link must now be C: inserting in front of A lands between them.
    auto d = Node();
    f.parent->InsertChild(d, At(f.parent, 1));
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), d.Get(), f.a.Get()}));
    // And B is out of every chain: linking it elsewhere takes nobody with it.
    auto other = Node();
    other->AddChild(f.b);
    EXPECT_EQ(Children(other), (std::vector<ITreeNode*>{f.b.Get()}));
}

TEST(TreeLinking, RemovingThroughOneIteratorInALoopEmptiesTheNode) {
    Family f;
    // No Next in the loop: each RemoveChild advances the iterator itself until it reaches the end.
    for (auto it = f.parent->GetChildren(); !it->IsEnd();) {
        f.parent->RemoveChild(it);
    }
    EXPECT_FALSE(f.parent->HasChildren());
    EXPECT_TRUE(Children(f.parent).empty());
    for (auto* child : {f.a.Get(), f.b.Get(), f.c.Get()}) {
        EXPECT_EQ(CountOf(child), 1);
        EXPECT_EQ(child->GetParent().Get(), f.parent.Get());
    }
    // Removing at the end or through a null iterator changes nothing.
    f.parent->RemoveChild(f.parent->GetChildren()); // at its end: nothing
    f.parent->RemoveChild(nullptr);
}

TEST(TreeLinking, ANodeIsTakenOutOfTheChainItIsReallyIn) {
    Family f;
    auto q = Node();
    // AddChild first takes B out of the chain of f.parent, joining C and A, then puts it in front
    // in q.
    q->AddChild(f.b); // from the middle of another chain
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.c.Get(), f.a.Get()}));
    EXPECT_EQ(f.b->GetParent().Get(), q.Get());
    // C, first in the chain of f.parent, moves too, leaving A alone there; q reads C, B.
    q->AddChild(f.c); // the other parent's first child
    EXPECT_EQ(Children(f.parent), (std::vector<ITreeNode*>{f.a.Get()}));
    EXPECT_EQ(Children(q), (std::vector<ITreeNode*>{f.c.Get(), f.b.Get()}));

    // Neither a foreign iterator nor a parent link rewritten by hand fools the removal:
    // A leaves the chain it is really in.
    TreeNode::FromInterface(f.a.Get())->SetParent(q);
    // The iterator belongs to the chain of f.parent and A's link names q, yet A is still removed
    // from the chain it is in, and its count drops to 1.
    q->RemoveChild(At(f.parent, 0));
    EXPECT_FALSE(f.parent->HasChildren());
    EXPECT_EQ(CountOf(f.a.Get()), 1);
}

// Chain: root, mid, leaf.
TEST(TreeLinking, ANodeCannotBecomeItsOwnAncestor) {
    auto root = Node();
    auto mid = Node(root);
    auto leaf = Node(mid);
    root->AddChild(mid);
    mid->AddChild(leaf);
    // Each of these would make a node its own ancestor and is refused; the chains stay as they
    // were, and root keeps only the test's reference.
    leaf->AddChild(root);
    mid->AddChild(mid);
    leaf->InsertChild(mid, At(mid, 0));
    EXPECT_EQ(Children(root), (std::vector<ITreeNode*>{mid.Get()}));
    EXPECT_EQ(Children(mid), (std::vector<ITreeNode*>{leaf.Get()}));
    EXPECT_FALSE(leaf->HasChildren());
    EXPECT_EQ(CountOf(root.Get()), 1) << "no counted cycle";
    // Adding a null child is ignored.
    root->AddChild(nullptr);
    EXPECT_EQ(Children(root).size(), 1u);
}

// On an empty chain the iterator is at its end, CurrentItem answers null, and Next answers 1
// without moving.
TEST(TreeIterator, ReadsTheLiveChainAndAnswersNullAtItsEnd) {
    auto parent = Node();
    auto it = parent->GetChildren();
    EXPECT_TRUE(it->IsEnd());
    EXPECT_EQ(it->CurrentItem(), nullptr);
    EXPECT_EQ(it->Next(), 1);
    EXPECT_TRUE(it->IsEnd());
    auto a = Node();
    // Adding a child does not move the iterator; First then reads the live chain, and after B is
    // added it reads B first.
    parent->AddChild(a);
    EXPECT_TRUE(it->IsEnd()) << "the position stays where it was";
    EXPECT_EQ(it->First(), 1);
    EXPECT_EQ(it->CurrentItem().Get(), a.Get());
    EXPECT_EQ(CountOf(a.Get()), 2) << "CurrentItem's reference was dropped";
    auto b = Node();
    parent->AddChild(b);
    it->First();
    EXPECT_EQ(it->CurrentItem().Get(), b.Get());
}

// A node made for a holder is held by the caller and by the holder, which names it as its tree
// node.
TEST(TreeHolders, ANodeMadeForAHolderIsItsTreeNode) {
    Holder h("h");
    auto parent = Node();
    auto node = TreeNode::CreateInstance(&h, parent);
    EXPECT_EQ(CountOf(node.Get()), 2) << "the caller's and the holder's";
    EXPECT_EQ(h.GetParentTreeNode().Get(), node.Get());
    EXPECT_EQ(node->GetDataRef(), &h);
    // A second node for the same holder takes its place there.
    auto second = TreeNode::CreateInstance(&h, nullptr);
    EXPECT_EQ(h.GetParentTreeNode().Get(), second.Get());
    EXPECT_EQ(CountOf(node.Get()), 1);
    EXPECT_EQ(node->GetDataRef(), &h) << "the first still shows the holder";
}

// A group node has no holder, keeps its parent link and name, and FromInterface answers null for
// null.
TEST(TreeHolders, GroupNodesShowNoHolderAndKeepTheirName) {
    auto parent = Node();
    auto group = TreeGroupNode::CreateInstance("Bank 0", parent);
    EXPECT_EQ(group->GetDataRef(), nullptr);
    EXPECT_EQ(group->GetParent().Get(), parent.Get());
    auto* asGroup = dynamic_cast<TreeGroupNode*>(TreeNode::FromInterface(group.Get()));
    ASSERT_NE(asGroup, nullptr);
    EXPECT_EQ(asGroup->GetName(), Port::StringBase<char>("Bank 0"));
    EXPECT_EQ(TreeNode::FromInterface(nullptr), nullptr);
}

TEST(TreeCopy, ChildrenComeOutReversedAndHoldersLinkToTheCopies) {
    Holder rootHolder("r"), hx("x"), hy("y"), hg("g");
    // Tree: root with children x, y; x with children g, g2.
    auto root = TreeNode::CreateInstance(&rootHolder, nullptr);
    auto x = TreeNode::CreateInstance(&hx, root);
    auto y = TreeNode::CreateInstance(&hy, root);
    auto g = TreeNode::CreateInstance(&hg, x);
    auto g2 = TreeGroupNode::CreateInstance("G2", x);
    x->AddChild(g2);
    x->AddChild(g);
    root->AddChild(y);
    root->AddChild(x); // root: x, y; x: g, g2

    // Deep copy: a new root with the same holder and no parent, while the original root's holder
    // still names the original.
    auto copy = TreeNode::CreateInstance(root);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), root.Get());
    EXPECT_EQ(copy->GetDataRef(), &rootHolder);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(rootHolder.GetParentTreeNode().Get(), root.Get())
        << "the copied root's holder is not told";

    // Each child list is copied in reverse (x, y becomes y, x), and each child's holder now names
    // the copy.
    const auto top = Children(copy);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0]->GetDataRef(), &hy);
    EXPECT_EQ(top[1]->GetDataRef(), &hx);
    EXPECT_EQ(hx.GetParentTreeNode().Get(), top[1]);
    EXPECT_EQ(hy.GetParentTreeNode().Get(), top[0]);
    EXPECT_EQ(top[1]->GetParent().Get(), copy.Get());

    // Below x's copy, g, g2 becomes g2, g; g2 stays a group node with its name.
    const auto below = Children(RefCountPtr<ITreeNode>(top[1]));
    ASSERT_EQ(below.size(), 2u);
    EXPECT_EQ(below[0]->GetDataRef(), nullptr);
    EXPECT_EQ(NameOf(below[0]), "G2") << "a group node stays one, with its name";
    EXPECT_EQ(NameOf(below[1]), "?");
    EXPECT_EQ(below[1]->GetDataRef(), &hg);
    EXPECT_EQ(hg.GetParentTreeNode().Get(), below[1]);

    // The source is untouched.
    EXPECT_EQ(Children(root), (std::vector<ITreeNode*>{x.Get(), y.Get()}));
    EXPECT_EQ(Children(x), (std::vector<ITreeNode*>{g.Get(), g2.Get()}));
    // Copying a null node answers null.
    EXPECT_EQ(TreeNode::CreateInstance(RefCountPtr<ITreeNode>()), nullptr);
}

TEST(TreeInterfaces, NodesAndTheModelAnswerTheirInterfaceObjectAndCounter) {
    auto plain = Node();
    auto group = TreeGroupNode::CreateInstance("g", nullptr);
    // For both kinds of node, the implementation object answers the node's interface and shares
    // its counter.
    for (ITreeNode* node : {plain.Get(), group.Get()}) {
        VnTest::ExpectCountedIdentity(node, {VnI::IID_ITreeNode},
                                      {VnI::IID_ITreeNodeItr, VnI::IID_IPropertyHolder});
        TreeNode* owner = TreeNode::FromInterface(node);
        EXPECT_EQ(owner->GetInterface(VnI::IID_ITreeNode), node);
        EXPECT_EQ(owner->GetInterface(CommonI::IID_IRefCount),
                  node->GetInterface(CommonI::IID_IRefCount));
    }
    // The model starts with a count of 1, held by `model` alone.
    auto model = Vn::Eng::TreeDataModel::CreateInstance(Node());
    EXPECT_EQ(CountOf(model.Get()), 1);
    VnTest::ExpectCountedIdentity(model.Get(), {VnI::IID_ITreeModel}, {VnI::IID_ITreeNode});
}

// The iterator answers its own interface and its counter, but neither IID_IInterface nor a node
// interface, and starts with a count of 1.
TEST(TreeInterfaces, IteratorsAnswerNoBaseInterface) {
    auto parent = Node();
    auto it = parent->GetChildren();
    CitI::IInterface* counter = it->GetInterface(CommonI::IID_IRefCount);
    ASSERT_NE(counter, nullptr);
    for (CitI::IInterface* from : {static_cast<CitI::IInterface*>(it.Get()), counter}) {
        EXPECT_EQ(from->GetInterface(VnI::IID_ITreeNodeItr), it.Get());
        EXPECT_EQ(from->GetInterface(CitI::IID_IInterface), nullptr);
        EXPECT_EQ(from->GetInterface(CommonI::IID_IRefCount), counter);
        EXPECT_EQ(from->GetInterface(VnI::IID_ITreeNode), nullptr);
    }
    EXPECT_EQ(CountOf(it.Get()), 1);
}

TEST(TreeInterfaces, SlotOrderIsTheContract) {
    using VnTest::SlotOf;
    // Slot checks pin each interface's methods, in the listed order, from slot 3 on; ITreeModel
    // has one method, at 3.
    EXPECT_TRUE(VnTest::SlotsFrom(3, &ITreeNode::AddChild, &ITreeNode::InsertChild,
                                  &ITreeNode::GetDataRef, &ITreeNode::GetChildren,
                                  &ITreeNode::RemoveChild, &ITreeNode::GetParent,
                                  &ITreeNode::HasChildren));
    EXPECT_TRUE(VnTest::SlotsFrom(3, &ITreeNodeItr::CurrentItem, &ITreeNodeItr::First,
                                  &ITreeNodeItr::Next, &ITreeNodeItr::IsEnd));
    EXPECT_EQ(SlotOf(&VnI::ITreeModel::GetRootNode), 3);
    // The public classes add nothing virtual but their destructors.
    EXPECT_EQ(SlotOf(&TreeNode::AddChild), -1);
    EXPECT_EQ(SlotOf(&Vn::Eng::TreeNodeItr::Next), -1);
    EXPECT_EQ(SlotOf(&Vn::Eng::TreeDataModel::GetRootNode), -1);
    EXPECT_TRUE(std::has_virtual_destructor_v<TreeNode>);
    EXPECT_TRUE(std::has_virtual_destructor_v<Vn::Eng::TreeNodeItr>);
    EXPECT_TRUE(std::has_virtual_destructor_v<Vn::Eng::TreeDataModel>);
}

// Dump on a fresh node issues one message per member, in the listed order, each with its member's
// prefix, from the node's unit.
TEST(TreeInterfaces, DumpIssuesItsEightLinesFromItsUnit) {
    VnTest::MessageCapture capture;
    auto node = Node();
    TreeNode::FromInterface(node.Get())->Dump();
    ASSERT_EQ(capture.Messages().size(), 8u);
    const char* members[] = {"m_ITreeNode",   "visible",      "m_selected",   "m_prevSibling",
                             "m_nextSibling", "m_firshChild", "m_parentNode", "m_propHolder"};
    EXPECT_TRUE(capture.AllFrom("../s/TreeNode", "$Revision: 1.5 $"));
    for (size_t i = 0; i < 8; ++i) {
        const Port::Message& m = capture.Messages()[i];
        // Expected lines are consecutive, starting at the first member's line.
        EXPECT_EQ(m.line, 169 + static_cast<int>(i));
        const std::string prefix = std::string("Vn::Eng::TreeNode::m_imp->") + members[i] + " = ";
        EXPECT_EQ(m.text.rfind(prefix, 0), 0u) << m.text;
    }
    // A fresh node is visible and not selected.
    EXPECT_EQ(capture.Messages()[1].text, "Vn::Eng::TreeNode::m_imp->visible = 1\n");
    EXPECT_EQ(capture.Messages()[2].text, "Vn::Eng::TreeNode::m_imp->m_selected = 0\n");
}
