// The tool bar's pictures, drawn over each button's short caption: plain strokes in the caption's
// colour, so a disabled button greys its picture with its text.
const svg = (body: string) =>
  '<svg aria-hidden="true" width="18" height="18" viewBox="0 0 18 18" fill="none" stroke="currentColor" ' +
  `stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round">${body}</svg>`;

export const toolIcons: Record<string, string> = {
  new: svg('<path d="M4 1.5h6.5l3.5 3.5v11.5h-10z"/><path d="M10.5 1.5v3.5h3.5"/><path d="M9 8.5v5M6.5 11h5"/>'),
  open: svg('<path d="M1.5 4.5v10h13l2-7h-13l-2 7"/><path d="M1.5 4.5v-2h5l1.5 2h6v3"/>'),
  examples: svg('<path d="M2 3.5q3.5-1.5 7 0v12q-3.5-1.5-7 0z"/><path d="M9 3.5q3.5-1.5 7 0v12q-3.5-1.5-7 0"/>'),
  programs: svg('<rect x="1.5" y="2" width="15" height="14" rx="1"/><path d="M6 2v14"/><path d="M8.5 6h5.5M8.5 9h5.5M8.5 12h4"/>'),
  save: svg('<path d="M2 2h11l3 3v11h-14z"/><path d="M5 2v4.5h7v-4.5"/><rect x="4.5" y="10" width="9" height="6"/>'),
  print: svg('<path d="M4.5 6.5v-5h9v5"/><rect x="1.5" y="6.5" width="15" height="6.5" rx="1"/><path d="M4.5 11h9v5.5h-9z"/>'),
  share: svg('<circle cx="4.5" cy="9" r="2.2"/><circle cx="13.5" cy="4" r="2.2"/><circle cx="13.5" cy="14" r="2.2"/><path d="M6.5 8l5-2.8M6.5 10l5 2.8"/>'),
  settings: svg(
    '<circle cx="9" cy="9" r="2.5"/><path d="M9 1.5v2.5M9 14v2.5M1.5 9h2.5M14 9h2.5M3.7 3.7l1.8 1.8M12.5 12.5l1.8 1.8M3.7 14.3l1.8-1.8M12.5 5.5l1.8-1.8"/>',
  ),
  help: svg('<circle cx="9" cy="9" r="7.5"/><path d="M6.8 7a2.3 2.3 0 1 1 3.2 2.1c-.7.3-1 .8-1 1.5v.6"/><path d="M9 13.6v.2"/>'),
  check: svg('<path d="M2.5 9.5l4 4 9-10"/>'),
  run: svg('<path d="M1.5 9.5l2.5 2.5 4-5.5"/><path d="M9.5 3.5l7 5.5-7 5.5z"/>'),
  upload: svg('<rect x="2" y="11" width="14" height="5.5" rx="1"/><path d="M9 1.5v8M5.5 6l3.5 3.5 3.5-3.5"/><path d="M5 14h1M8.5 14h1M12 14h1"/>'),
  connect: svg('<path d="M6 1.5v3.5M12 1.5v3.5"/><path d="M3.5 5h11v3a5.5 5.5 0 0 1-11 0z"/><path d="M9 13.5v3"/>'),
  more: svg('<circle cx="3.5" cy="9" r="1"/><circle cx="9" cy="9" r="1"/><circle cx="14.5" cy="9" r="1"/>'),
};
