// The timeline's tool button shows what the desktop's does: three signals over time, each a line of
// its own colour stepping up and down.
const colours = ['#2e7d4f', '#2b5c8a', '#c0392b'];
const edges = [
  [3, 8, 12],
  [5, 10, 14],
  [2, 6, 11],
];

function line(row: number): string {
  const low = 10 + row * 11;
  const high = low - 6;
  const points = [`0,${low}`];
  let up = false;
  for (const x of edges[row]) {
    points.push(`${x},${up ? high : low}`, `${x},${up ? low : high}`);
    up = !up;
  }
  points.push(`16,${up ? high : low}`);
  return `<polyline points="${points.join(' ')}" stroke="${colours[row]}" />`;
}

export const timelineIcon =
  '<svg aria-hidden="true" width="16" height="40" viewBox="0 0 16 40" fill="none" stroke-width="1.6">' +
  [0, 1, 2].map(line).join('') +
  '</svg>';
