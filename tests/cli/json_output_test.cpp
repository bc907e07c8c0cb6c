#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/json_writer.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

using cli_test::Result;
using cli_test::RunCli;
using cli_test::Shell;
using test_support::RandomBytes;
using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

namespace {

// The document in dir/out.json is JSON to python3, and holds what its schema asks for when
// python3 has jsonschema (without it the keys are checked by the tests' own comparisons).
void ExpectValidJson(const TempDir& dir, const std::string& schema) {
    ASSERT_EQ(Shell(dir.Path(), "python3 -m json.tool out.json"), 0) << ReadFile(dir / "out.txt");
    if (Shell(dir.Path(), "python3 -c 'import jsonschema'") != 0) return;
    EXPECT_EQ(Shell(dir.Path(),
                    "python3 -c 'import json, jsonschema, sys; "
                    "jsonschema.Draft202012Validator.check_schema(json.load(open(sys."
                    "argv[1]))); jsonschema.validate(json.load(open(\"out.json\")), "
                    "json.load(open(sys.argv[1])))' '" KESTRUP_CLI_TEST_DIR "/" +
                        schema + "'"),
              0)
        << ReadFile(dir / "out.txt");
}

}  // namespace

// Bytes become a string that is valid UTF-8 whatever they are: valid UTF-8 as it is, and each
// byte of none, a control character, a quote or a backslash escaped.
TEST(JsonWriter, QuotesBytesAsValidJson) {
    const struct {
        std::string bytes;
        std::string quoted;
    } cases[] = {
        {"movie.avi", "\"movie.avi\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\n\t\x01\x1f\x7f", "\"\\n\\t\\u0001\\u001f\\u007f\""},
        {"\xc3\xa9\xe3\x81\x82\xf0\x9f\x8e\xac", "\"\xc3\xa9\xe3\x81\x82\xf0\x9f\x8e\xac\""},
        // A stray byte, an overlong '/', a surrogate, past U+10FFFF, a sequence cut short.
        {"\xff", "\"\\u00ff\""},
        {"\xc0\xaf", "\"\\u00c0\\u00af\""},
        {"\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        {"\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
        {"a\xe3\x81", "\"a\\u00e3\\u0081\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CJsonWriter::Quote(c.bytes), c.quoted) << ::testing::PrintToString(c.bytes);
    }
}

// A listing as one document: each log file with its pieces as they are, and one that cannot
// be read with its error in place of them.
TEST(CliJson, ShowListsEveryLogFileAsOneDocument) {
    TempDir dir;
    const std::string name =
        "a\x01\"\xff"
        "b";
    WriteFile(dir / name, RandomBytes(2500, 5));
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "1K", dir / name}).status, 0);
    std::filesystem::remove(dir / (name + ".001"));
    // A link to itself opens with ELOOP: there, but not to be read.
    ASSERT_TRUE(std::filesystem::remove(dir / (name + ".002")));
    ASSERT_EQ(::symlink((name + ".002").c_str(), (dir / (name + ".002")).c_str()), 0);

    const Result r = RunCli(dir, {"show", "--json", dir / (name + ".kpl"), dir / "none.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "kestrup-cli: cannot open the log file '" + (dir / "none.kpl") +
                         "': No such file or directory\n");
    const std::string quoted = "a\\u0001\\\"\\u00ffb";
    const std::string folder = CJsonWriter::Quote(dir.Path() + "/");
    const std::string inFolder = folder.substr(0, folder.size() - 1) + quoted;
    const std::string piece = R"({"name":")" + quoted + ".%1\",\"path\":" + inFolder + ".%1\",";
    const auto Piece = [&](const std::string& number, const std::string& rest) {
        std::string text = piece;
        for (std::size_t at; (at = text.find("%1")) != std::string::npos;) {
            text.replace(at, 2, number);
        }
        return text + rest;
    };
    EXPECT_EQ(
        r.out,
        R"({"logs":[{"log":)" + inFolder + R"(.kpl","target":")" + quoted + R"(","log_folder":)" +
            folder + R"(,"pieces":[)" +
            Piece("000", R"("size":1024,"state":"ok","reason":null},)") +
            Piece("001", R"("size":null,"state":"missing","reason":null},)") +
            Piece(
                "002",
                R"("size":null,"state":"unreadable","reason":"Too many levels of symbolic links"}],)") +
            R"("totals":{"pieces":3,"bytes":1024,"missing":1,"unreadable":1},"error":null},)" +
            R"({"log":)" + CJsonWriter::Quote(dir / "none.kpl") +
            R"(,"target":null,"log_folder":null,"pieces":[],)" +
            R"("totals":{"pieces":0,"bytes":0,"missing":0,"unreadable":0},)" +
            R"("error":"cannot open the log file ')" + (dir / "none.kpl") +
            R"(': No such file or directory"}]})" + "\n");

    WriteFile(dir / "out.json", r.out);
    ExpectValidJson(dir, "show_json.schema.json");
    // The escapes read back as the characters they stand for.
    ASSERT_EQ(Shell(dir.Path(),
                    "python3 -c 'import json; "
                    "print(ascii(json.load(open(\"out.json\"))[\"logs\"][0][\"target\"]))'"),
              0);
    EXPECT_EQ(ReadFile(dir / "out.txt"), "'a\\x01\"\\xffb'\n");
}

// Each log file's check as one object: its recovery state and the checksum of every piece
// and of the whole, or null for what the log file does not have.
TEST(CliJson, VerifyTellsEachLogFilesStateAsOneDocument) {
    TempDir dir;
    WriteFile(dir / "m.avi", RandomBytes(5000, 9));
    WriteFile(dir / "c.avi", RandomBytes(1500, 4));
    ASSERT_EQ(
        RunCli(dir, {"cut", "-q", "--size", "1K", "--checksum", "--recovery", "40%", dir / "m.avi"})
            .status,
        0);
    ASSERT_EQ(RunCli(dir, {"cut", "-q", "--size", "1K", "--checksum", dir / "c.avi"}).status, 0);
    std::filesystem::remove(dir / "m.001");
    WriteFile(dir / "c.001", "not what was cut");

    const Result r = RunCli(dir, {"verify", "--json", dir / "m.kpl", dir / "c.kpl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "");
    const auto Pieces = [&](const std::string& stem, const std::vector<std::string>& states) {
        std::string text;
        for (std::size_t i = 0; i < states.size(); ++i) {
            const std::string name = stem + ".00" + std::to_string(i);
            text += std::string(i == 0 ? "" : ",") + R"({"name":")" + name + R"(","path":)" +
                    CJsonWriter::Quote(dir / name) + R"(,"state":")" + states[i] + "\"}";
        }
        return text;
    };
    EXPECT_EQ(r.out,
              R"({"logs":[{"log":)" + CJsonWriter::Quote(dir / "m.kpl") +
                  R"(,"target":"m.avi","recovery":{"index":)" + CJsonWriter::Quote(dir / "m.par2") +
                  R"(,"state":"repairable","pieces_missing":1,"pieces_damaged":0,)" +
                  R"("pieces_unreadable":0,"recovery_blocks":4,"blocks_needed":2,)" +
                  R"("blocks_lacking":0,"repairable":true},"checksum":{"file":)" +
                  CJsonWriter::Quote(dir / "m.sha256") + R"(,"pieces":[)" +
                  Pieces("m", {"ok", "missing", "ok", "ok", "ok"}) +
                  R"(],"whole":{"name":"m.avi","state":"not checked"}},"error":null,"status":1},)" +
                  R"({"log":)" + CJsonWriter::Quote(dir / "c.kpl") +
                  R"(,"target":"c.avi","recovery":null,"checksum":{"file":)" +
                  CJsonWriter::Quote(dir / "c.sha256") + R"(,"pieces":[)" +
                  Pieces("c", {"ok", "mismatch"}) +
                  R"(],"whole":{"name":"c.avi","state":"mismatch"}},"error":null,"status":1}]})" +
                  "\n");
    WriteFile(dir / "out.json", r.out);
    ExpectValidJson(dir, "verify_json.schema.json");

    // A log file that cannot be read is there too, with its error.
    const Result missing = RunCli(dir, {"verify", "--json", dir / "none.kpl"});
    EXPECT_EQ(missing.status, 1);
    const std::string error =
        "cannot open the log file '" + (dir / "none.kpl") + "': No such file or directory";
    EXPECT_EQ(missing.err, "kestrup-cli: " + error + "\n");
    EXPECT_EQ(missing.out, R"({"logs":[{"log":)" + CJsonWriter::Quote(dir / "none.kpl") +
                               R"(,"target":null,"recovery":null,"checksum":null,"error":)" +
                               CJsonWriter::Quote(error) + R"(,"status":1}]})" + "\n");
    WriteFile(dir / "out.json", missing.out);
    ExpectValidJson(dir, "verify_json.schema.json");
}
