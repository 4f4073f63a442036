package com.stuntline.adnet;

/**
 * The library's random choices, the same as its C++ twin's for the same seed: the 64-bit Mersenne
 * Twister, seeds spread by the standard seed sequence, and draws as the C++ standard library makes
 * them (a chance by one draw over 2^64, a choice among n by Lemire's multiply-and-reject).
 */
final class Seeds {
    private Seeds() {}

    /** mt19937_64. */
    static final class Twister {
        private static final int N = 312;
        private static final int M = 156;
        private static final long UPPER = 0xFFFFFFFF80000000L;
        private static final long LOWER = 0x7FFFFFFFL;
        private final long[] state = new long[N];
        private int index = N;

        Twister(long seed) {
            state[0] = seed;
            for (int i = 1; i < N; i++) {
                state[i] = 6364136223846793005L * (state[i - 1] ^ (state[i - 1] >>> 62)) + i;
            }
        }

        long next() {
            if (index >= N) {
                for (int i = 0; i < N; i++) {
                    long y = (state[i] & UPPER) | (state[(i + 1) % N] & LOWER);
                    long v = state[(i + M) % N] ^ (y >>> 1);
                    if ((y & 1) != 0) v ^= 0xB5026F5AA96619E9L;
                    state[i] = v;
                }
                index = 0;
            }
            long x = state[index++];
            x ^= (x >>> 29) & 0x5555555555555555L;
            x ^= (x << 17) & 0x71D67FFFEDA60000L;
            x ^= (x << 37) & 0xFFF7EEE000000000L;
            x ^= x >>> 43;
            return x;
        }

        /** True with chance p. */
        boolean chance(double p) {
            double u = unsignedToDouble(next()) / 18446744073709551616.0;
            if (u >= 1.0) u = Math.nextDown(1.0);
            return u < p;
        }

        /** A whole number from 0 to n - 1 (n of at least 1). */
        long below(long n) {
            long x = next();
            long low = x * n;
            if (Long.compareUnsigned(low, n) < 0) {
                long threshold = Long.remainderUnsigned(-n, n);
                while (Long.compareUnsigned(low, threshold) < 0) {
                    x = next();
                    low = x * n;
                }
            }
            return multiplyHighUnsigned(x, n);
        }
    }

    private static double unsignedToDouble(long x) {
        if (x >= 0) return (double) x;
        return ((double) ((x >>> 1) | (x & 1))) * 2.0;  // rounds as the unsigned value would
    }

    private static long multiplyHighUnsigned(long a, long b) {
        return Math.multiplyHigh(a, b) + ((a >> 63) & b) + ((b >> 63) & a);
    }

    /** The standard seed sequence over four 32-bit words, giving two. */
    static long spread(long base, long n) {
        int[] v = {(int) base, (int) (base >>> 32), (int) n, (int) (n >>> 32)};
        int[] out = new int[2];
        final int count = 2;
        final int s = v.length;
        java.util.Arrays.fill(out, 0x8b8b8b8b);
        final int t = (count - 1) / 2;
        final int p = (count - t) / 2;
        final int q = p + t;
        final int m = Math.max(s + 1, count);
        for (int k = 0; k < m; k++) {
            int r1 = 1664525 * mix(out[k % count] ^ out[(k + p) % count] ^ out[(k + count - 1) % count]);
            int r2 = r1 + (k == 0 ? s : (k <= s ? k % count + v[k - 1] : k % count));
            out[(k + p) % count] += r1;
            out[(k + q) % count] += r2;
            out[k % count] = r2;
        }
        for (int k = m; k < m + count; k++) {
            int r3 = 1566083941 * mix(out[k % count] + out[(k + p) % count] + out[(k + count - 1) % count]);
            int r4 = r3 - k % count;
            out[(k + p) % count] ^= r3;
            out[(k + q) % count] ^= r4;
            out[k % count] = r4;
        }
        return ((out[0] & 0xFFFFFFFFL) << 32) | (out[1] & 0xFFFFFFFFL);
    }

    private static int mix(int x) {
        return x ^ (x >>> 27);
    }
}
