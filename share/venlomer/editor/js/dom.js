// The page builds its nodes through these two: an HTML element with properties and
// children, and an SVG element with attributes and, optionally, text.
const NS = 'http://www.w3.org/2000/svg';

export function element(tag, props = {}, ...children) {
  const node = document.createElement(tag);
  Object.assign(node, props);
  for (const child of children) node.append(child);
  return node;
}

export function svg(tag, attributes = {}, text = '') {
  const node = document.createElementNS(NS, tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  if (text) node.textContent = text;
  return node;
}
