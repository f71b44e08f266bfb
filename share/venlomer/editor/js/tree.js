// The library's trees (device > banks > pins, design > buses > bits) as an ARIA tree.
// Children are drawn when a node opens, so the thousand tiles cost nothing until asked.
// One listener per event serves every node; one node holds the Tab stop and the arrows
// move it: Up and Down through what is shown, Right opens or goes in, Left closes or
// goes out, Enter and Space select.
export class Tree {
  constructor(root, data, select) {
    this.root = root;
    this.select = select;
    this.nodes = new Map(); // id -> treeitem
    this.data = new WeakMap(); // treeitem -> node
    this.marked = { sel: new Set(), hl: new Set() };
    const list = document.createElement('ul');
    list.setAttribute('role', 'tree');
    list.setAttribute('aria-label', 'Device and design');
    list.setAttribute('aria-multiselectable', 'true');
    for (const node of data.roots) list.append(this.item(node));
    root.append(list);
    for (const item of list.children) this.toggle(item, true);
    list.firstElementChild.tabIndex = 0;
    list.addEventListener('click', (event) => this.click(event));
    list.addEventListener('keydown', (event) => this.key(event));
  }

  item(node) {
    const li = document.createElement('li');
    li.setAttribute('role', 'treeitem');
    li.tabIndex = -1;
    const twisty = document.createElement('span');
    twisty.className = 'twisty';
    twisty.setAttribute('aria-hidden', 'true');
    const label = document.createElement('span');
    label.className = 'node';
    label.textContent = node.children.length ? `${node.label} (${node.children.length})` : node.label;
    li.append(twisty, label);
    this.data.set(li, node);
    if (node.id) {
      li.dataset.id = node.id;
      label.dataset.id = node.id;
      li.setAttribute('aria-selected', 'false');
      this.nodes.set(node.id, li);
      this.paint(li);
    }
    if (node.children.length) {
      li.setAttribute('aria-expanded', 'false');
      twisty.textContent = '▸';
    }
    return li;
  }

  toggle(li, show) {
    const node = this.data.get(li);
    if (!node.children.length) return;
    let list = li.querySelector(':scope > ul');
    if (show && !list) {
      list = document.createElement('ul');
      list.setAttribute('role', 'group');
      for (const child of node.children) list.append(this.item(child));
      li.append(list);
    }
    if (list) list.hidden = !show;
    li.setAttribute('aria-expanded', String(show));
    li.querySelector(':scope > .twisty').textContent = show ? '▾' : '▸';
  }

  open(li) {
    return li.getAttribute('aria-expanded') === 'true';
  }

  click(event) {
    const li = event.target.closest('li[role="treeitem"]');
    if (!li) return;
    this.focus(li, false);
    const node = this.data.get(li);
    if (event.target.classList.contains('twisty') || !node.id) {
      this.toggle(li, !this.open(li));
    } else {
      // A node with children selects what lies below it, as the tree view does.
      this.select(node.id, event.shiftKey, node.children.length > 0);
    }
  }

  visible() {
    return [...this.root.querySelectorAll('li[role="treeitem"]')].filter((li) => li.offsetParent !== null);
  }

  focus(li, move = true) {
    for (const other of this.root.querySelectorAll('li[tabindex="0"]')) other.tabIndex = -1;
    li.tabIndex = 0;
    if (move) li.focus();
  }

  key(event) {
    const li = event.target.closest('li[role="treeitem"]');
    if (!li) return;
    const node = this.data.get(li);
    const items = this.visible();
    const at = items.indexOf(li);
    const parent = li.parentElement.closest('li[role="treeitem"]');
    switch (event.key) {
    case 'ArrowDown': if (items[at + 1]) this.focus(items[at + 1]); break;
    case 'ArrowUp': if (at > 0) this.focus(items[at - 1]); break;
    case 'Home': this.focus(items[0]); break;
    case 'End': this.focus(items[items.length - 1]); break;
    case 'ArrowRight':
      if (node.children.length && !this.open(li)) this.toggle(li, true);
      else if (node.children.length) this.focus(li.querySelector(':scope > ul > li'));
      break;
    case 'ArrowLeft':
      if (node.children.length && this.open(li)) this.toggle(li, false);
      else if (parent) this.focus(parent);
      break;
    case 'Enter':
    case ' ':
      if (node.id) this.select(node.id, event.shiftKey, node.children.length > 0);
      else this.toggle(li, !this.open(li));
      break;
    default: return;
    }
    event.preventDefault();
  }

  paint(li) {
    const id = li.dataset.id;
    const sel = this.marked.sel.has(id);
    li.classList.toggle('sel', sel);
    li.setAttribute('aria-selected', String(sel));
    li.firstElementChild.nextElementSibling.classList.toggle('sel', sel);
    li.firstElementChild.nextElementSibling.classList.toggle('hl', this.marked.hl.has(id));
  }

  // Repaints only the nodes whose marks changed.
  update(selected, matched) {
    const touched = new Set();
    for (const [kind, now] of [['sel', selected], ['hl', matched]]) {
      for (const id of this.marked[kind]) if (!now.has(id)) touched.add(id);
      for (const id of now) if (!this.marked[kind].has(id)) touched.add(id);
      this.marked[kind] = new Set(now);
    }
    for (const id of touched) {
      const li = this.nodes.get(id);
      if (li) this.paint(li);
    }
  }
}
