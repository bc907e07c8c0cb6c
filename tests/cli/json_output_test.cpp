#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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
            folder + R"(,"pieces":[)" + Piece("000", R"("size":1024,"state":"ok"},)") +
            Piece("001", R"("size":null,"state":"missing"},)") +
            Piece("002", R"("size":null,"state":"unreadable"}],)") +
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
