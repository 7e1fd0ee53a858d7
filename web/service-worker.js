// SPDX-License-Identifier: MIT
// Keeps the site for offline use. Installing copies every file of this
// release into a cache named after the release's version and its files'
// hash; activating removes the caches of other releases. Every request goes
// to the server first and only falls back to the cache when the server
// cannot be reached, so that a page online always gets one release's files
// together (the page checks their sizes) and never a stale copy.
// scripts/web-page.py fills CACHE and FILES.
'use strict';
var CACHE = '/*CACHE*/';
var FILES = /*FILES*/;
var PREFIX = 'tavolin2-';

self.addEventListener('install', function (event) {
  // Each copy checked with the server, so that all are this release's, and
  // taken from the browser's own cache where the page has just loaded it.
  event.waitUntil(caches.open(CACHE).then(function (cache) {
    return cache.addAll(FILES.map(function (name) {
      return new Request(name, {cache: 'no-cache'});
    }));
  }).then(function () {
    return self.skipWaiting();
  }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.indexOf(PREFIX) === 0 && name !== CACHE;
    }).map(function (name) {
      return caches.delete(name);
    }));
  }).then(function () {
    return self.clients.claim();
  }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin)
    return;
  event.respondWith(fetch(request).catch(function (error) {
    return caches.open(CACHE).then(function (cache) {
      // The page is asked for by its folder's address as often as by name.
      return cache.match(request, {ignoreSearch: true}).then(function (hit) {
        return hit || (request.mode === 'navigate' ? cache.match('index.html') : undefined);
      });
    }).then(function (hit) {
      if (!hit)
        throw error;
      return hit;
    });
  }));
});
