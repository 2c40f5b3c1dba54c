// After one visit the page opens and works with no network: its service worker (sw.js, written by the
// build with the list of the site's files) keeps every file. Only the built page has one, and only
// where the browser allows one: served over https or from localhost (elsewhere navigator has no
// serviceWorker), never opened from a file.
export function keepForOffline(): void {
  if (!import.meta.env.PROD || !('serviceWorker' in navigator)) return;
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return;
  // After the page's own loading, which the worker's copying of the site would only slow down.
  const register = () => {
    navigator.serviceWorker.register('./sw.js').catch((error: unknown) => {
      // The page works as it is; it is just not kept for the next visit without a network.
      console.warn('the page is not kept for offline use:', error);
    });
  };
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register, { once: true });
}
