"""Tests of the reference rewriting service (tools/rewrite_service), served
on a free loopback port."""

import http.client
import json
import os
import socket
import sys
import threading
import unittest
from concurrent.futures import ThreadPoolExecutor
from http.server import ThreadingHTTPServer

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "rewrite_service"))
import rewriter  # noqa: E402
import server  # noqa: E402


class QuietHandler(server.Handler):
    def log_message(self, *args):
        pass

ARTICLE = (
    "因为今天天气非常寒冷，所以我们决定留在房子里。\r\n"
    "虽然工作很困难，但是他仍然坚持努力。她不仅聪明，而且非常勤奋。\r\n"
    "我们应该重视孩子的想法，老师告诉学生们要仔细阅读。下课的时候，孩子们一起在附近玩。"
)


class ServiceTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.httpd = ThreadingHTTPServer(("127.0.0.1", 0), QuietHandler)
        cls.thread = threading.Thread(target=cls.httpd.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.httpd.shutdown()
        cls.httpd.server_close()

    def post(self, path, body, connection=None):
        if not isinstance(body, bytes):
            body = json.dumps(body, ensure_ascii=False).encode("utf-8")
        conn = connection or http.client.HTTPConnection("127.0.0.1", self.httpd.server_port, timeout=10)
        conn.request("POST", path, body, {"Content-Type": "application/json;charset=UTF-8"})
        response = conn.getresponse()
        reply = json.loads(response.read().decode("utf-8"))
        if connection is None:
            conn.close()
        return response.status, reply

    def test_smart_rewrite_replaces_words_and_keeps_the_text_around_them(self):
        status, reply = self.post("/rewrite", {"txt": ARTICLE, "mac": "00:1A:2B:3C:4D:5E"})
        self.assertEqual((200, 0), (status, reply["ret"]))
        output = reply["output"]
        self.assertNotEqual(ARTICLE, output)
        for old, new in [("非常寒冷", "十分严寒"), ("房子", "房屋"), ("下课的时候，", "下课时，")]:
            self.assertNotIn(old, output)
            self.assertIn(new, output)
        self.assertEqual(ARTICLE.count("\r\n"), output.count("\r\n"))
        self.assertEqual(ARTICLE.count("。"), output.count("。"))
        self.assertEqual(f"{rewriter.similarity(ARTICLE, output):.4f}", reply["like"])
        self.assertEqual((status, reply), self.post("/rewrite", {"txt": ARTICLE, "mac": ""}))

    def test_smart_original_rewrites_more_deeply(self):
        _, rewritten = self.post("/rewrite", {"txt": ARTICLE, "mac": ""})
        _, original = self.post("/translate", {"source": ARTICLE, "rwk5118": False, "mac": ""})
        self.assertEqual(0, original["ret"])
        self.assertIn("之所以咱们决定留在房屋里，是因为今日天气十分严寒。", original["output"])
        self.assertIn("不过", original["output"])
        self.assertIn("除了", original["output"])
        self.assertLess(float(original["like"]), float(rewritten["like"]))
        self.assertLess(float(rewritten["like"]), 1.0)

    def test_words_with_other_meanings_are_left_alone(self):
        text = "十分钟后研究生集中注意力。"
        self.assertEqual(text, self.post("/rewrite", {"txt": text, "mac": ""})[1]["output"])

    def test_similarity_is_the_overlap_of_character_pairs(self):
        self.assertEqual(1.0, rewriter.similarity("天气很好", "天气很好"))
        self.assertEqual(0.0, rewriter.similarity("天气很好", "今日下雨"))
        self.assertAlmostEqual(2 / 6, rewriter.similarity("天气很好", "天气不错"))
        _, reply = self.post("/rewrite", {"txt": "没有可以替换的字眼", "mac": ""})
        self.assertEqual(("没有可以替换的字眼", "1.0000"), (reply["output"], reply["like"]))

    def test_a_text_of_exactly_5000_characters_is_served(self):
        text = ("好" * 9 + "。") * 500
        status, reply = self.post("/translate", {"source": text, "rwk5118": False, "mac": ""})
        self.assertEqual((200, 0), (status, reply["ret"]))

    def test_requests_it_cannot_serve_answer_ret_1(self):
        cases = [
            ("/rewrite", b"not json", 400),
            ("/rewrite", b'{"txt": "\xff\xfe", "mac": ""}', 400),
            ("/rewrite", b"[" * 100000, 400),
            ("/rewrite", ["txt", "mac"], 400),
            ("/rewrite", {"mac": ""}, 400),
            ("/rewrite", {"txt": "", "mac": ""}, 400),
            ("/rewrite", {"txt": 5, "mac": ""}, 400),
            ("/rewrite", {"txt": "文章"}, 400),
            ("/rewrite", {"source": "文章", "mac": ""}, 400),
            ("/rewrite", {"txt": "好" * 5001, "mac": ""}, 400),
            ("/rewrite", {"txt": "好" * 4999 + "\U0001F600", "mac": ""}, 400),
            ("/translate", {"source": "文章", "rwk5118": "no", "mac": ""}, 400),
            ("/translate", {"txt": "文章", "mac": ""}, 400),
            ("/other", {"txt": "文章", "mac": ""}, 404),
        ]
        for path, body, expected in cases:
            with self.subTest(path=path, body=str(body)[:40]):
                status, reply = self.post(path, body)
                self.assertEqual((expected, 1, ""), (status, reply["ret"], reply["output"]))

    def test_oversized_and_unsized_bodies_are_refused_unread(self):
        for head, expected in [("Content-Length: 2000000", 413), ("Transfer-Encoding: chunked", 411)]:
            with self.subTest(head=head), socket.create_connection(("127.0.0.1", self.httpd.server_port), 10) as s:
                s.sendall(f"POST /rewrite HTTP/1.1\r\nHost: x\r\n{head}\r\n\r\n".encode())
                response = http.client.HTTPResponse(s)
                response.begin()
                self.assertEqual((expected, 1), (response.status, json.loads(response.read())["ret"]))

    def test_concurrent_clients_and_kept_connections_are_served(self):
        def one_client(n):
            conn = http.client.HTTPConnection("127.0.0.1", self.httpd.server_port, timeout=10)
            replies = [self.post("/rewrite", {"txt": f"第{n}篇：我们应该重视孩子。", "mac": ""}, conn) for _ in range(5)]
            conn.close()
            return replies

        with ThreadPoolExecutor(16) as pool:
            results = list(pool.map(one_client, range(16)))
        for n, replies in enumerate(results):
            for status, reply in replies:
                self.assertEqual((200, 0, f"第{n}篇：我们应当看重儿童。"), (status, reply["ret"], reply["output"]))


if __name__ == "__main__":
    unittest.main()
