package com.stuntline.adnet;

import java.util.ArrayList;
import java.util.List;
import java.util.PriorityQueue;
import java.util.function.Consumer;

/**
 * One thread that runs tasks in order of their due time (posting order among equals). Stopping drops
 * the tasks not yet run and joins the thread; a stopped thread refuses new tasks.
 */
final class TaskThread {
    private static final class Entry {
        final long due;
        final long order;
        final Runnable task;

        Entry(long due, long order, Runnable task) {
            this.due = due;
            this.order = order;
            this.task = task;
        }
    }

    private final PriorityQueue<Entry> queue = new PriorityQueue<>((a, b) ->
            a.due != b.due ? Long.compare(a.due, b.due) : Long.compare(a.order, b.order));
    private final Consumer<String> onError;
    private final Thread thread;
    private long nextOrder = 0;
    private boolean stopping = false;

    TaskThread(String name, Consumer<String> onError) {
        this.onError = onError;
        thread = new Thread(this::run, name);
        thread.setDaemon(true);  // the game ends when it ends, whatever is still waiting here
        thread.start();
    }

    /** False (and the task dropped) once stopping has begun. */
    synchronized boolean post(long delayMicros, Runnable task) {
        if (stopping) return false;
        queue.add(new Entry(System.nanoTime() + Math.max(0, delayMicros) * 1000, nextOrder++, task));
        notifyAll();
        return true;
    }

    boolean onThisThread() {
        return Thread.currentThread() == thread;
    }

    void stop() {
        List<Entry> dropped;
        synchronized (this) {
            stopping = true;
            notifyAll();
        }
        boolean interrupted = false;
        while (thread.isAlive()) {
            try {
                thread.join();
            } catch (InterruptedException e) {
                interrupted = true;
            }
        }
        synchronized (this) {
            dropped = new ArrayList<>(queue);
            queue.clear();
        }
        dropped.clear();
        if (interrupted) Thread.currentThread().interrupt();
    }

    private void run() {
        while (true) {
            Runnable task;
            synchronized (this) {
                if (stopping) return;
                Entry next = queue.peek();
                long now = System.nanoTime();
                if (next == null || next.due > now) {
                    try {
                        if (next == null) {
                            wait();
                        } else {
                            long wait = next.due - now;
                            wait(wait / 1_000_000, (int) (wait % 1_000_000));
                        }
                    } catch (InterruptedException e) {
                        return;
                    }
                    continue;
                }
                task = queue.poll().task;
            }
            try {
                task.run();
            } catch (RuntimeException | Error e) {
                onError.accept(String.valueOf(e.getMessage()));
            }
        }
    }
}
