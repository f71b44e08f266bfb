//===-- tests/TreeLifetimeTest.cpp - tree nodes live while someone holds them, no longer -===//
//
// Who keeps a tree node alive, and what a node answers once its parent, its holder or
// its model is gone.
//
//===------------------------------------------------------------------------------===//
#include "FakeHolders.h"
#include "LibraryObjects.h"

#include "s/PropertyHolder.h"
#include "s/PropertyHolderItr.h"
#include "s/SelectionManager.h"
#include "s/TreeDataModel.h"
#include "s/TreeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using CommonI::RefCountPtr;
using Vn::Eng::TreeDataModel;
using Vn::Eng::TreeNode;
using VnI::ITreeNode;

namespace {

using VnTest::CountOf;
using Holder = VnTest::NamedHolder;

// Keeps raw pointers only: each CurrentItem result is a temporary whose reference is dropped, so
// the nodes must be held alive elsewhere.
std::vector<ITreeNode*> Children(ITreeNode* node) {
    std::vector<ITreeNode*> out;
    for (auto it = node->GetChildren(); !it->IsEnd(); it->Next()) {
        out.push_back(it->CurrentItem().Get());
    }
    return out;
}

// Visits every node below root (root included) on an explicit stack.
template <class Visit> void Walk(ITreeNode* root, Visit visit) {
    // Each node is held by a counted pointer while it is visited, so a node held only by its
    // parent's chain stays alive for the visit; children are popped last first.
    std::vector<RefCountPtr<ITreeNode>> work{RefCountPtr<ITreeNode>(root)};
    while (!work.empty()) {
        auto node = std::move(work.back());
        work.pop_back();
        visit(node.Get());
        for (auto it = node->GetChildren(); !it->IsEnd(); it->Next()) {
            work.push_back(it->CurrentItem());
        }
    }
}

} // namespace

// The model takes one reference to its root (count 2), and each GetRootNode adds one more: two
// calls give 4, and leaving the scope brings it back to 2.
TEST(TreeModel, AnswersItsRootWithOneMoreReferenceEachTime) {
    auto root = TreeNode::CreateInstance(nullptr, nullptr);
    auto model = TreeDataModel::CreateInstance(root);
    EXPECT_EQ(CountOf(root.Get()), 2);
    {
        auto first = model->GetRootNode();
        auto second = model->GetRootNode();
        EXPECT_EQ(first.Get(), root.Get());
        EXPECT_EQ(CountOf(root.Get()), 4);
    }
    // Destroying the model drops its reference, leaving only ours, and leaves the root without
    // children.
    model.Reset();
    EXPECT_EQ(CountOf(root.Get()), 1);
    EXPECT_FALSE(root->HasChildren());

    // A model made with no root answers null for it.
    auto empty = TreeDataModel::CreateInstance(nullptr);
    EXPECT_EQ(empty->GetRootNode(), nullptr);
}

// Tree: root with children a, b; a with children g and loose.
TEST(TreeModel, DestructionLeavesSurvivorsSingleAndHoldersNodesAlive) {
    Holder hr("r"), ha("a"), hb("b"), hg("g");
    RefCountPtr<ITreeNode> root = TreeNode::CreateInstance(&hr, nullptr);
    {
        auto a = TreeNode::CreateInstance(&ha, root);
        auto b = TreeNode::CreateInstance(&hb, root);
        auto g = TreeNode::CreateInstance(&hg, a);
        auto loose = TreeNode::CreateInstance(nullptr, a);
        // `loose` has neither holder nor local once this scope ends, so only a's chain keeps it.
        a->AddChild(loose); // held by nothing but the chain
        a->AddChild(g);
        root->AddChild(b);
        root->AddChild(a);
    }
    auto model = TreeDataModel::CreateInstance(root);
    // After both resets the root and each named node are held only by their holders; tearing down
    // the chains frees `loose`.
    root.Reset();
    model.Reset();

    // GetParentTreeNode hands out a new reference, which is why each count below reads 2.
    auto r = hr.GetParentTreeNode();
    auto a = ha.GetParentTreeNode();
    auto b = hb.GetParentTreeNode();
    auto g = hg.GetParentTreeNode();
    for (auto* node : {r.Get(), a.Get(), b.Get(), g.Get()}) {
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->HasChildren());
        EXPECT_EQ(CountOf(node), 2) << "the holder's and ours: no chain holds it any more";
    }
    // Survivors keep parent links to parents that are still alive.
    EXPECT_EQ(a->GetParent().Get(), r.Get());
    EXPECT_EQ(b->GetParent().Get(), r.Get());
    EXPECT_EQ(g->GetParent().Get(), a.Get());
    // Out of every chain: relinking b elsewhere brings nobody along.
    auto fresh = TreeNode::CreateInstance(nullptr, nullptr);
    // If b still had sibling links into the old chain, its old siblings would show up under
    // `fresh`.
    fresh->AddChild(b);
    EXPECT_EQ(Children(fresh.Get()), std::vector<ITreeNode*>{b.Get()});
}

// Parent links are rewritten so they no longer match the chains: the child's points nowhere and
// the grandchild's at itself.
TEST(TreeModel, DestructionWalksPastChildrenWhoseParentLinkWasRewritten) {
    auto root = TreeNode::CreateInstance(nullptr, nullptr);
    auto child = TreeNode::CreateInstance(nullptr, root);
    auto grandchild = TreeNode::CreateInstance(nullptr, child);
    root->AddChild(child);
    child->AddChild(grandchild);
    TreeNode::FromInterface(child.Get())->SetParent(nullptr);
    TreeNode::FromInterface(grandchild.Get())->SetParent(grandchild);
    // Teardown follows the child chains rather than the parent links: both chains are emptied, and
    // child and grandchild are left with only the test's reference.
    TreeDataModel::CreateInstance(root).Reset();
    EXPECT_FALSE(root->HasChildren());
    EXPECT_FALSE(child->HasChildren());
    EXPECT_EQ(CountOf(child.Get()), 1);
    EXPECT_EQ(CountOf(grandchild.Get()), 1);
}

// `c` outlives the scope only through its holder, while r is held by the local and the model
// alone.
TEST(TreeBackLinks, ASurvivorOfTheModelForgetsItsDestroyedParent) {
    Holder h("c");
    {
        auto r = TreeNode::CreateInstance(nullptr, nullptr);
        auto c = TreeNode::CreateInstance(&h, r);
        r->AddChild(c);
        auto model = TreeDataModel::CreateInstance(r);
        EXPECT_EQ(c->GetParent().Get(), r.Get());
    } // the model goes, and with it the root nothing else held
    auto c = h.GetParentTreeNode();
    ASSERT_TRUE(c);
    // Once r is destroyed, the surviving c answers a null parent and no children.
    EXPECT_EQ(c->GetParent(), nullptr);
    EXPECT_FALSE(c->HasChildren());
}

// A fresh iterator stands on the only child, so the removal takes c out of the chain.
TEST(TreeBackLinks, ARemovedChildAnswersItsParentUntilThatDies) {
    Holder h("c");
    auto parent = TreeNode::CreateInstance(nullptr, nullptr);
    auto c = TreeNode::CreateInstance(&h, parent);
    parent->AddChild(c);
    parent->RemoveChild(parent->GetChildren());
    // The parent link does not count as a reference: it survives the removal but reads null once
    // the parent is destroyed.
    EXPECT_EQ(c->GetParent().Get(), parent.Get());
    parent.Reset();
    EXPECT_EQ(c->GetParent(), nullptr);

    // A parent link set by hand, or by construction only, is just as weak.
    auto other = TreeNode::CreateInstance(nullptr, nullptr);
    auto orphan = TreeNode::CreateInstance(nullptr, other);
    auto byHand = TreeNode::CreateInstance(nullptr, nullptr);
    TreeNode::FromInterface(byHand.Get())->SetParent(other);
    other.Reset();
    EXPECT_EQ(orphan->GetParent(), nullptr);
    EXPECT_EQ(byHand->GetParent(), nullptr);
}

// Each child is held by its holder and by the parent's chain, and each names the parent.
TEST(TreeBackLinks, AParentThatDiesSeparatesTheChildrenItsHoldersKeep) {
    Holder h1("1"), h2("2"), h3("3");
    RefCountPtr<ITreeNode> parent = TreeNode::CreateInstance(nullptr, nullptr);
    for (Holder* h : {&h1, &h2, &h3}) {
        parent->AddChild(TreeNode::CreateInstance(h, parent));
    }
    parent.Reset();
    for (Holder* h : {&h1, &h2, &h3}) {
        auto node = h->GetParentTreeNode();
        // After the parent dies, each child reads no parent, is held by its holder and the local
        // (2), and relinks under `fresh` alone, so no sibling links remain.
        EXPECT_EQ(node->GetParent(), nullptr);
        EXPECT_EQ(CountOf(node.Get()), 2);
        auto fresh = TreeNode::CreateInstance(nullptr, nullptr);
        fresh->AddChild(node);
        EXPECT_EQ(Children(fresh.Get()), std::vector<ITreeNode*>{node.Get()});
    }
}

// The holder keeps a reference to the node made for it last, here `second`.
TEST(TreeBackLinks, ANodeForgetsItsDestroyedHolder) {
    auto holder = std::make_unique<Holder>("h");
    auto node = TreeNode::CreateInstance(holder.get(), nullptr);
    auto second = TreeNode::CreateInstance(holder.get(), nullptr); // two nodes name it
    EXPECT_EQ(node->GetDataRef(), holder.get());
    // Destroying the holder clears the data reference of both nodes, including `node`, to which
    // the holder no longer points, and releases the holder's reference to `second`, leaving 1.
    holder.reset();
    EXPECT_EQ(node->GetDataRef(), nullptr);
    EXPECT_EQ(second->GetDataRef(), nullptr);
    EXPECT_EQ(CountOf(second.Get()), 1) << "the holder's reference went with it";

    // A node that dies first leaves the holder's list behind it intact.
    auto other = std::make_unique<Holder>("o");
    // The holder points at c, the last node made for it.
    auto a = TreeNode::CreateInstance(other.get(), nullptr);
    auto b = TreeNode::CreateInstance(other.get(), nullptr);
    auto c = TreeNode::CreateInstance(other.get(), nullptr);
    // b and a die before the holder, which must still clear c when it goes.
    b.Reset();
    a.Reset();
    other.reset();
    EXPECT_EQ(c->GetDataRef(), nullptr);
}

TEST(TreeBackLinks, CopiesAndOriginalsAreSafeToWalkAfterTheHoldersGo) {
    std::vector<std::unique_ptr<Holder>> holders;
    holders.reserve(5);
    for (int i = 0; i < 5; ++i) {
        holders.push_back(std::make_unique<Holder>(std::to_string(i)));
    }
    // Tree: root with children b, a; a with two children made inside the loop, held only by a's
    // chain.
    auto root = TreeNode::CreateInstance(holders[0].get(), nullptr);
    auto a = TreeNode::CreateInstance(holders[1].get(), root);
    auto b = TreeNode::CreateInstance(holders[2].get(), root);
    root->AddChild(a);
    root->AddChild(b);
    for (int i = 3; i < 5; ++i) {
        a->AddChild(TreeNode::CreateInstance(holders[i].get(), a));
    }
    // The copy is made before the locals are dropped; a and b then survive only in root's chain.
    auto copy = TreeNode::CreateInstance(root);
    a.Reset();
    b.Reset();
    // The originals now point at holders that no longer point back; destroy them all.
    holders.clear();

    // Each tree holds five nodes (root, a, b, a's two children), and every one reads a null data
    // reference, whether its holder still pointed back to it or not.
    for (ITreeNode* tree : {root.Get(), copy.Get()}) {
        int nodes = 0;
        Walk(tree, [&](ITreeNode* n) {
            ++nodes;
            EXPECT_EQ(n->GetDataRef(), nullptr);
        });
        EXPECT_EQ(nodes, 5);
    }
}

TEST(TreeBackLinks, AHolderOfAnotherLibraryIsKeptAsAPlainPointer) {
    // A holder of another library: the node keeps the raw pointer, and the fake reports the node
    // as its own.
    VnTest::FakeHolder foreign(4, "foreign");
    auto node = TreeNode::CreateInstance(&foreign, nullptr);
    EXPECT_EQ(node->GetDataRef(), &foreign);
    EXPECT_EQ(foreign.GetParentTreeNode().Get(), node.Get());
    // The copy reads the same foreign pointer as the node it was made from.
    auto copy = TreeNode::CreateInstance(node);
    EXPECT_EQ(copy->GetDataRef(), &foreign);
    // The fake's link to the node is cleared before the locals are destroyed.
    foreign.SetParentTreeNode(nullptr);
}

TEST(TreeBackLinks, SelectionDescentSelectsOnlyLiveHolders) {
    Holder top("top"), live("live"), below("below");
    auto dead = std::make_unique<Holder>("dead");
    // Tree: top with children live and nDead (the last added first); nDead with child nBelow.
    auto n = TreeNode::CreateInstance(&top, nullptr);
    auto nLive = TreeNode::CreateInstance(&live, n);
    auto nDead = TreeNode::CreateInstance(dead.get(), n);
    auto nBelow = TreeNode::CreateInstance(&below, nDead);
    nDead->AddChild(nBelow);
    n->AddChild(nDead);
    n->AddChild(nLive);
    // The holder of nDead is destroyed, so that node's data reference becomes null.
    dead.reset();

    Vn::Eng::SelectionManager manager;
    // Selected with `true`, top's descendants are collected along with it, in tree order.
    manager.AddSelectedItem(&top, true);
    std::vector<VnI::IPropertyHolder*> selected;
    auto it = manager.GetAllSelectedItems();
    for (it->First(); !it->IsEnd(); it->Next()) {
        selected.push_back(it->CurrentItem());
    }
    // A node whose holder is gone is skipped with its subtree, as a group node is.
    EXPECT_EQ(selected, (std::vector<VnI::IPropertyHolder*>{&top, &live}));
    // Leaves the manager with no selection before the holders go out of scope.
    manager.RemoveAll();
}
