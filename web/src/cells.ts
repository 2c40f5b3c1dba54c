// A named group that holds one value: a screen reader reads its caption as the name and the value as
// its text ("порт_1, 00000001 1"). The visible caption is hidden from it, so it is not read twice.
export function captioned(parent: HTMLElement, caption: string, className: string, valueClass: string): HTMLElement {
  const group = document.createElement('div');
  group.className = className;
  group.setAttribute('role', 'group');
  group.setAttribute('aria-label', caption);
  group.dataset.caption = caption;
  const label = document.createElement('span');
  label.className = 'caption';
  label.textContent = caption;
  label.setAttribute('aria-hidden', 'true');
  const value = document.createElement('span');
  value.className = valueClass;
  group.append(label, value);
  parent.append(group);
  return value;
}

// A value's text, written only when it changed, and into the element's one text node: a node replaced
// (as setting textContent does) has the browser match styles and build layout for it anew, where new
// characters in the same node are only laid out again.
export function setText(element: HTMLElement, text: string): void {
  const node = element.firstChild;
  if (node !== null && node === element.lastChild && node.nodeType === Node.TEXT_NODE) {
    const textNode = node as Text;
    if (textNode.data !== text) textNode.data = text;
  } else if (element.textContent !== text) element.textContent = text;
}
