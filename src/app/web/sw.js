// Keeps the build in the browser's cache so that a second visit starts with no network. scripts/web
// writes the build's own name into BUILD: a new build is a new service worker, which fetches the new
// files, takes over and drops the old cache.
const BUILD = "@BUILD@";
const FILES = [@FILES@];
const CACHE = "stuntline-" + BUILD;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("stuntline-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// The build's files from the cache (the page's query, the game's flags, plays no part); anything
// else from the network.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(event.request)));
});
