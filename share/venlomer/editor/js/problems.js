// The plan's problems, errors above warnings, each a link to the port (or else the pin)
// it is about. An answer adds and removes entries; the list is patched, not rebuilt.
export class ProblemList {
  constructor(root, count, select, known) {
    this.known = known;
    this.count = count;
    this.errors = Object.assign(document.createElement('ul'), { className: 'errors' });
    this.warnings = Object.assign(document.createElement('ul'), { className: 'warnings' });
    this.errors.setAttribute('aria-label', 'errors');
    this.warnings.setAttribute('aria-label', 'warnings');
    root.replaceChildren(this.errors, this.warnings);
    this.items = new Map(); // message -> [li, ...]
    this.problems = [];
    root.addEventListener('click', (event) => {
      const link = event.target.closest('a[data-id]');
      if (!link) return;
      event.preventDefault();
      select(link.dataset.id);
    });
  }

  set(problems) {
    this.errors.replaceChildren();
    this.warnings.replaceChildren();
    this.items.clear();
    this.problems = [];
    this.change(problems, []);
  }

  change(added, removed) {
    for (const message of removed) {
      const items = this.items.get(message);
      const item = items?.pop();
      if (!item) continue;
      item.remove();
      if (!items.length) this.items.delete(message);
      const at = this.problems.findIndex((p) => p.message === message);
      if (at >= 0) this.problems.splice(at, 1);
    }
    const fragments = { error: document.createDocumentFragment(), warning: document.createDocumentFragment() };
    for (const problem of added) {
      const item = this.item(problem);
      fragments[problem.severity === 'error' ? 'error' : 'warning'].append(item);
      if (!this.items.has(problem.message)) this.items.set(problem.message, []);
      this.items.get(problem.message).push(item);
      this.problems.push(problem);
    }
    this.errors.append(fragments.error);
    this.warnings.append(fragments.warning);
    const errors = this.errors.childElementCount;
    const warnings = this.warnings.childElementCount;
    this.count.textContent = errors + warnings
      ? `(${errors} error${errors === 1 ? '' : 's'}, ${warnings} warning${warnings === 1 ? '' : 's'})` : '';
  }

  item(problem) {
    const item = document.createElement('li');
    item.className = problem.severity;
    // A line for a port the design lacks is about its pin, if the package has it.
    const target = [`port:${problem.port}`, `pin:${problem.pin}`].find((id) => this.known(id));
    if (target) {
      const link = document.createElement('a');
      link.href = '#';
      link.dataset.id = target;
      link.textContent = problem.message;
      item.append(link);
    } else {
      item.textContent = problem.message;
    }
    return item;
  }
}
